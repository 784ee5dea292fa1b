// What a hostile or broken party can do to a store request, driven through the fake Admin API:
// text that would break a request's header apart is refused before anything is sent, a store
// that stops answering is given up on, and answers and the error texts made of them are bounded.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "fake/fake_admin.hpp"
#include "graphql/client.hpp"
#include "http/http.hpp"
#include "support/invoke.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using namespace velmorada::testing;

namespace {

constexpr const char* kDoc = "query Shop { shop { name } }";
const Json kShopData = {{"shop", {{"name", "x"}}}};

std::string query_error(const std::string& token = "shpat_x") {
  auto r = graphql::ShopifyClient{FakeAdmin::kShop, token}.query(kDoc, nullptr);
  return r ? std::string("(answered)") : r.error().display();
}

// Accepts TCP connections (the kernel does, into its queue) and never says a word.
struct SilentServer {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
  SilentServer() {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    ::listen(fd, 4);
  }
  ~SilentServer() { ::close(fd); }
};

// The test waits a second of silence instead of the real minute.
struct ShortStallTime {
  ShortStallTime() { http::set_test_stall_time(std::chrono::seconds(1)); }
  ~ShortStallTime() { http::set_test_stall_time(std::nullopt); }
};

}  // namespace

TEST(HostileStore, ControlCharactersNeverReachARequest) {
  FakeAdmin fake;
  fake.on_data("shop", kShopData);
  auto app = std::make_shared<TestApp>();
  const std::string tokens[] = {
      "shpat_x\r\nX-Injected: yes",
      "shpat_x\nX-Injected: yes",
      "shpat_x\r",
      std::string("shpat_x\0y", 9),
      "shpat_x\x7f",
      "shpat\tx",
      "\x1b[2J",
  };
  const std::string refused(graphql::kTokenControlCharacterText);
  for (const auto& token : tokens) {
    SCOPED_TRACE(Json(token).dump());
    EXPECT_EQ(query_error(token), refused);
    auto client = graphql::ShopifyClient::from_raw_domain(FakeAdmin::kShop, token);
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error().display(), refused);
    // A custom domain is not even probed for its store host.
    for (const char* domain : {FakeAdmin::kShop, "shop.example.com"})
      EXPECT_EQ(invoke("verify_store", {{"domain", domain}, {"token", token}}, app).error(), refused);
    EXPECT_EQ(invoke("get_access_scopes", {{"domain", FakeAdmin::kShop}, {"token", token}}, app).error(), refused);
  }
  EXPECT_TRUE(fake.requests().empty());

  // Whoever builds a request, the HTTP client sends none whose address or header holds one.
  http::Request in_address;
  in_address.url = std::string("https://") + FakeAdmin::kShop + "/x\r\nX-Injected: yes";
  http::Request in_header;
  in_header.url = std::string("https://") + FakeAdmin::kShop + "/x";
  in_header.headers = {{"X-Other", "a\r\nX-Injected: yes"}};
  http::Request in_form = in_header;
  in_form.headers.clear();
  in_form.method = "POST";
  in_form.form = {{"key\r\nX-Injected: yes", "v"}};
  for (const auto* req : {&in_address, &in_header, &in_form}) {
    auto r = http::perform(*req);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().text.starts_with("the request was not sent: its ")) << r.error().text;
    EXPECT_EQ(r.error().text.find("Injected"), std::string::npos) << r.error().text;
    EXPECT_FALSE(http::perform_streaming(
        *req, [](long) { return true; }, [](std::string_view) { return true; }));
  }
  EXPECT_TRUE(fake.requests().empty());

  EXPECT_EQ(query_error("shpat_x"), "(answered)");  // a clean token goes through
}

TEST(HostileStore, AStoreThatStopsAnsweringIsGivenUpOn) {
  ShortStallTime short_stall;
  FakeAdmin fake;
  fake.on("shop", [](const RecordedRequest&) {
    FakeReply r = FakeReply::json({{"data", kShopData}});
    r.stall_midway = std::chrono::seconds(30);  // the head and half the body, then nothing
    return r;
  });
  EXPECT_TRUE(query_error().starts_with("Network error: the store stopped answering (")) << query_error();
  auto app = std::make_shared<TestApp>();
  auto verified = invoke("verify_store", {{"domain", FakeAdmin::kShop}, {"token", "shpat_x"}}, app);
  EXPECT_TRUE(verified.error().starts_with("Network error connecting to shop: the store stopped answering ("))
      << verified.error();

  // A server that takes the connection and never answers the handshake.
  SilentServer silent;
  http::set_test_routing(http::TestRouting{silent.port, fake.ca_file()});
  const std::string never = query_error();
  http::set_test_routing(http::TestRouting{fake.port(), fake.ca_file()});
  EXPECT_TRUE(never.starts_with("Network error: the store stopped answering (")) << never;
}

TEST(HostileStore, AnswersAreBoundedWhileTheyAreRead) {
  FakeAdmin fake;
  const std::string answer = R"({"data":{"shop":{"name":"x"}}})";
  auto padded = [&](std::size_t size) { return answer + std::string(size - answer.size(), ' '); };
  auto octets = [](std::string body) { return FakeReply::text(std::move(body), 200, "application/octet-stream"); };
  FakeReply bomb = octets(gzip(padded(std::size_t{80} << 20)));
  bomb.headers = {{"Content-Encoding", "gzip"}};
  struct Case {
    const char* what;
    FakeReply reply;
    bool read;
  };
  const Case cases[] = {
      {"an answer of the bound itself", octets(padded(http::kMaxBodyBytes)), true},
      {"a plain answer past the bound", octets(padded(http::kMaxBodyBytes + 1)), false},
      {"a small compressed answer that expands past it", bomb, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake.on_sequence("shop", {c.reply});
    EXPECT_EQ(query_error(), c.read ? "(answered)" : std::string(graphql::kAnswerTooLargeText));
  }
}

TEST(HostileStore, ErrorTextsAreBounded) {
  FakeAdmin fake;
  auto app = std::make_shared<TestApp>();
  std::vector<std::string> many;
  for (int i = 0; i < 100000; ++i) many.push_back("Field 'x" + std::to_string(i) + "' doesn't exist on type 'Shop'");
  FakeReply listing = FakeReply::errors(many);
  listing.content_type = "application/octet-stream";  // sent as it is: the fake's compression is slow
  fake.on_sequence("shop", {listing});
  const std::string listed = query_error();
  EXPECT_TRUE(listed.starts_with("Shopify GraphQL error: Field 'x0' doesn't exist on type 'Shop', Field 'x1'"))
      << listed.substr(0, 200);
  EXPECT_TRUE(listed.ends_with("\u2026"));
  EXPECT_LT(listed.size(), 1100u);

  // An answer head past the client's limit is named as such.
  FakeReply huge_header = FakeReply::json({{"data", kShopData}});
  huge_header.headers = {{"X-Padding", std::string(200 * 1024, 'p')}};
  fake.on_sequence("shop", {huge_header});
  EXPECT_EQ(query_error(), "Network error: the answer's header is too large. Check the connection and try again.");

  // An address is shown no longer than the longest host name.
  fake.clear_requests();
  const std::string address = std::string(1 << 20, 'a') + ".example.com";
  for (const std::string& shown :
       {invoke("verify_store", {{"domain", address}, {"token", "shpat_x"}}, app).error(),
        invoke("get_access_scopes", {{"domain", address}, {"token", "shpat_x"}}, app).error(),
        invoke("connect_shopify", {{"shop", address + ".myshopify"}}, app).error()}) {
    EXPECT_LT(shown.size(), 600u) << shown.substr(0, 200);
    EXPECT_NE(shown.find("aaa\u2026"), std::string::npos) << shown.substr(0, 200);
  }
  EXPECT_TRUE(fake.requests().empty());
}
