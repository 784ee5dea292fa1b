// The CA file is read once per process and kept, so a connection must still trust exactly what the
// file named for it holds: another file's certificates are no stand-in, and a file replaced on disk
// is read again before the next connection.
#include <gtest/gtest.h>

#include <filesystem>

#include "fake/fake_admin.hpp"
#include "http/http.hpp"
#include "support/temp_dir.hpp"

using namespace velmorada;
using velmorada::testing::FakeAdmin;

namespace {

// Whether a request to `fake`'s result file, trusting `ca_file`, gets the file.
bool fetched(const FakeAdmin& fake, const std::string& url, const std::string& ca_file) {
  http::set_test_routing(http::TestRouting{fake.port(), ca_file});
  auto r = http::perform(http::result_file_request(url));
  return r && r->status == 200 && r->body == "hello\n" && !r->body_error;
}

}  // namespace

TEST(TrustedCertificates, EachConnectionTrustsWhatItsCaFileHoldsNow) {
  velmorada::testing::TempDir dir;
  FakeAdmin one;
  FakeAdmin other;  // a server with a throwaway CA of its own
  const std::string url = one.serve_file("/results/hello.jsonl", "hello\n");
  const auto kept = dir.path() / "ca.pem";
  std::filesystem::copy_file(one.ca_file(), kept);

  EXPECT_TRUE(fetched(one, url, one.ca_file()));
  EXPECT_TRUE(fetched(one, url, one.ca_file())) << "again, from the certificates read before";
  EXPECT_FALSE(fetched(one, url, other.ca_file())) << "another CA's file is not trusted for this server";
  EXPECT_TRUE(fetched(one, url, kept.string()));

  // The same path with another CA in it: the server is no longer trusted, and again once it is back.
  std::filesystem::copy_file(other.ca_file(), kept, std::filesystem::copy_options::overwrite_existing);
  EXPECT_FALSE(fetched(one, url, kept.string()));
  std::filesystem::copy_file(one.ca_file(), kept, std::filesystem::copy_options::overwrite_existing);
  EXPECT_TRUE(fetched(one, url, kept.string()));

  // A file that cannot be read fails the connection, as the client's own reading fails it.
  EXPECT_FALSE(fetched(one, url, (dir.path() / "missing.pem").string()));
  http::set_test_routing(http::TestRouting{one.port(), one.ca_file()});
}
