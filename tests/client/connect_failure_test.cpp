// Whether a request failed while connecting is decided once, in the HTTP client, from its result
// code: the table of codes, then the real failures that produce them.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fake/fake_admin.hpp"
#include "http/connect_failure.hpp"
#include "http/http.hpp"

using namespace velmorada;
using velmorada::testing::FakeAdmin;
using velmorada::testing::FakeReply;

namespace {

// A socket on 127.0.0.1, bound and optionally listening; closed with the object.
struct LocalSocket {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
  explicit LocalSocket(bool listening) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    if (listening) ::listen(fd, 4);
  }
  ~LocalSocket() { ::close(fd); }
};

}  // namespace

TEST(ConnectFailure, DecidedFromTheResultCode) {
  struct Case {
    CURLcode code;
    bool if_not_connected;
    bool if_connected;
  };
  const Case cases[] = {
      {CURLE_COULDNT_RESOLVE_HOST, true, true},
      {CURLE_COULDNT_RESOLVE_PROXY, true, true},
      {CURLE_COULDNT_CONNECT, true, true},
      {CURLE_SSL_CONNECT_ERROR, true, true},
      {CURLE_PEER_FAILED_VERIFICATION, true, true},
      {CURLE_SSL_CERTPROBLEM, true, true},
      {CURLE_SSL_CIPHER, true, true},
      {CURLE_SSL_CACERT_BADFILE, true, true},
      {CURLE_SSL_ISSUER_ERROR, true, true},
      {CURLE_SSL_PINNEDPUBKEYNOTMATCH, true, true},
      // A time limit counts only when it ran out before the connection stood.
      {CURLE_OPERATION_TIMEDOUT, true, false},
      // Failures of a connection that stood, or of the request itself.
      {CURLE_OK, false, false},
      {CURLE_GOT_NOTHING, false, false},
      {CURLE_RECV_ERROR, false, false},
      {CURLE_SEND_ERROR, false, false},
      {CURLE_PARTIAL_FILE, false, false},
      {CURLE_WRITE_ERROR, false, false},
      {CURLE_UNSUPPORTED_PROTOCOL, false, false},
      {CURLE_URL_MALFORMAT, false, false},
      {CURLE_TOO_MANY_REDIRECTS, false, false},
      {CURLE_ABORTED_BY_CALLBACK, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(curl_easy_strerror(c.code));
    EXPECT_EQ(http::failed_while_connecting(c.code, false), c.if_not_connected);
    EXPECT_EQ(http::failed_while_connecting(c.code, true), c.if_connected);
  }
}

TEST(ConnectFailure, RealFailuresCarryTheDecision) {
  FakeAdmin fake;
  fake.on("shop", [](const velmorada::testing::RecordedRequest&) {
    FakeReply r;
    r.close_without_answer = true;
    return r;
  });
  LocalSocket closed(false);
  LocalSocket silent(true);  // accepts TCP connections (the kernel does) and never answers the handshake

  struct Case {
    const char* what;
    int port;
    bool want;
  };
  const Case cases[] = {
      {"connection refused", closed.port, true},
      {"handshake never answered within the time limit", silent.port, true},
      {"connection dropped after the request", fake.port(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    http::set_test_routing(http::TestRouting{c.port, fake.ca_file()});
    http::Request req;
    req.method = "POST";
    req.url = std::string("https://") + FakeAdmin::kShop + "/admin/api/2026-04/graphql.json";
    req.body = R"({"query":"query Shop { shop { name } }"})";
    req.headers = {{"Content-Type", "application/json"}, {"X-Shopify-Access-Token", "shpat_x"}};
    req.timeout = std::chrono::milliseconds(500);
    auto r = http::perform(req);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().while_connecting, c.want) << r.error().text;
  }
  http::set_test_routing(http::TestRouting{fake.port(), fake.ca_file()});
}
