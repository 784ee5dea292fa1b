// The readers of a bulk operation's result file (the download, the translations cache and the
// result inspection) fetch it alike: they follow redirects within http and https, a redirect that
// cannot be followed fails with the client's reason (not with the redirect's own status), and a
// server that stalls mid-body is given up on instead of holding the command for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "download/download_harness.hpp"
#include "http/http.hpp"
#include "support/log_capture.hpp"

using namespace velmorada;
using namespace velmorada::testing;

namespace {

struct Reader {
  const char* command;
  std::string body;         // a result file this reader takes
  std::string not_fetched;  // how its text begins when no answer of the file itself arrived
};

std::vector<Reader> readers() {
  std::string products;
  for (int i = 0; i < 300; ++i)
    products += fmt::format(R"({{"id":"gid://shopify/Product/{}","handle":"h{}"}})", i, i) + "\n";
  return {
      {"download_bulk_csv", products, "Could not fetch bulk URL: "},
      {"inspect_bulk_result", products, ""},
      {"prepare_translations_download",
       read_text(std::filesystem::path(VELMORADA_SOURCE_DIR) / "tests/fixtures/translations/result.jsonl"),
       "Could not fetch translations bulk URL: "},
  };
}

// One run of `reader` on `url`, in a store of its own.
class ReaderRun {
 public:
  explicit ReaderRun(const Reader& reader) : reader_(reader) { d_.job({"handle"}, false, false); }
  FakeAdmin& fake() { return d_.fake; }
  Invocation run(const std::string& url) {
    std::string name = reader_.command;
    if (name == "download_bulk_csv") return d_.run(url);
    if (name == "inspect_bulk_result") return invoke(name, {{"url", url}}, d_.app);
    return invoke(name,
                  {{"url", url},
                   {"opId", "gid://shopify/BulkOperation/42"},
                   {"domain", FakeAdmin::kShop},
                   {"token", "shpat_t"},
                   {"resourceType", "PRODUCT"},
                   {"targetLocale", "fr"},
                   {"marketName", nullptr}},
                  d_.app);
  }

 private:
  const Reader& reader_;
  TmpdirScope tmp_;  // before the fake, which keeps its own files there too
  DownloadRun d_;
};

FakeReply redirect_to(const std::string& location) {
  FakeReply r = FakeReply::text("", 302);
  r.headers = {{"Location", location}};
  return r;
}

}  // namespace

TEST(ResultTransfer, RedirectsAreFollowedAlikeAndFailWithTheClientsReason) {
  struct Case {
    const char* name;
    std::string location;  // "<file>" is the served result file
    bool ok;
  };
  const std::vector<Case> cases = {
      {"to the file", "<file>", true},
      {"to a local file", "file:///etc/passwd", false},
      {"to another scheme", "ftp://storage.test/results/op.jsonl", false},
      {"in a loop", "https://storage.test/results/moved.jsonl", false},
  };
  for (const auto& reader : readers()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(reader.command) + ", redirect " + c.name);
      ReaderRun run(reader);
      std::string file = run.fake().serve_file("/results/file.jsonl?sig=secret", reader.body);
      std::string location = c.location == "<file>" ? file : c.location;
      run.fake().on_path("GET", "/results/moved.jsonl",
                         [location](const RecordedRequest&) { return redirect_to(location); });
      auto r = run.run("https://storage.test/results/moved.jsonl?sig=secret");
      if (c.ok) {
        EXPECT_TRUE(r.ok) << r.json;
        continue;
      }
      ASSERT_FALSE(r.ok);
      EXPECT_TRUE(r.error().starts_with(reader.not_fetched)) << r.error();
      EXPECT_GT(r.error().size(), reader.not_fetched.size()) << "the client's reason follows";
      EXPECT_EQ(r.error().find("302"), std::string::npos) << r.error();
      EXPECT_EQ(r.error().find("secret"), std::string::npos) << r.error();
    }
  }
}

TEST(ResultTransfer, AStalledServerIsGivenUpOn) {
  // The real limit is a minute; the test waits one second of silence instead.
  http::set_test_stall_time(std::chrono::seconds(1));
  for (const auto& reader : readers()) {
    SCOPED_TRACE(reader.command);
    ReaderRun run(reader);
    std::string body = reader.body;
    run.fake().on_path("GET", "/results/stalled.jsonl", [body](const RecordedRequest&) {
      FakeReply r = FakeReply::text(body, 200, "application/jsonl");
      r.stall_midway = std::chrono::seconds(30);
      return r;
    });
    auto start = std::chrono::steady_clock::now();
    auto r = run.run("https://storage.test/results/stalled.jsonl?sig=secret");
    auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r.ok);
    EXPECT_TRUE(r.error().starts_with("Stream read error: ")) << r.error();
    // A stalled file is not fetched again for the rows: one wait, not two.
    EXPECT_LT(waited, std::chrono::seconds(15));
  }
  http::set_test_stall_time(std::nullopt);
}
