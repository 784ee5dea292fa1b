// Every way one Admin GraphQL call can end, driven through the fake Admin API: the fixed user text,
// the carried body, and the log record each failure leaves.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fake/fake_admin.hpp"
#include "graphql/client.hpp"
#include "http/http.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

using namespace velmorada;
using velmorada::testing::FakeAdmin;
using velmorada::testing::FakeReply;
using velmorada::testing::LogCapture;

namespace {

// Each test scripts its replies under the root field `shop`, so this document must keep `shop` as
// its first root field. The fake answers a field it has no script for with a GraphQL error of its
// own.
constexpr const char* kDoc = "query Shop { shop { name } }";
// Compared with equality, so a change to the client's 403 wording must be made here too. The row
// that uses it sends a body of its own, none of which may appear in the text.
const std::string k403 =
    "Forbidden (HTTP 403) \u2014 Admin API access token is missing scopes or was revoked. Reconnect the store with a "
    "token that has read_products, write_products, read_metaobjects and read_metaobject_definitions.";

// Takes the reply by value and returns the changed copy, so a table row can wrap a reply in place.
// The header is appended to those already there.
FakeReply with_header(FakeReply r, std::string name, std::string value) {
  r.headers.emplace_back(std::move(name), std::move(value));
  return r;
}

// The answer begins and then breaks off, so the client sees a status before the failure. That is
// why its row expects "failed to read body", while `dropped()` expects "network error".
FakeReply cut(FakeReply r) {
  r.cut_off = true;
  return r;
}

FakeReply dropped() {
  FakeReply r;
  r.close_without_answer = true;
  return r;
}

// Balanced brackets: `nested(3)` is "[[[]]]". The row with 130 puts them inside an object, which
// makes 131 levels in a well-formed text, so depth is the only ground for refusing it.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Dereferenced without a check, so the address and token must be accepted without any lookup. One
// test calls this while the routing points at a port nobody listens on. The token is also the
// string that the table test searches the log for.
graphql::ShopifyClient shop_client() { return *graphql::ShopifyClient::from_raw_domain(FakeAdmin::kShop, "shpat_x"); }

// A port on 127.0.0.1 that nothing listens on.
int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so the port stays 0 and bind picks a free one. The socket is never put into the
  // listening state.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // An in-out value: getsockname needs the size of the buffer on entry. The call is what reveals
  // the port that bind picked.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  // The kernel stores the port in network byte order. Without the conversion, port 8080 (0x1F90)
  // would read as 36895 (0x901F) on a little-endian machine.
  return ntohs(addr.sin_port);
}

}  // namespace

// Runs one query per row against a single fake and checks the result, the user text and the log
// together. A new way for a call to end needs only a new row.
TEST(ClientErrors, EachAnswerGivesItsFixedTextAndLogRecord) {
  struct Case {
    const char* what;
    FakeReply reply;
    std::optional<Json> data;  // the success value, or
    std::string text;          // the failure text (a prefix when `prefix`)
    bool prefix;
    // "WARN" is written with a leading space in the table, and the comparison near the end of the
    // loop depends on that exact spelling.
    const char* level;  // of the failure's log record ("" for success)
    const char* message;
  };
  // An empty `{}` in the third place means that a failure is expected. The rows fix the order of
  // the client's decisions: the status comes first, with 299 still a success and 300 not; then the
  // body must parse; then a non-empty `errors` list wins over `data`; and last, missing or null
  // `data` is a failure. In the array form the entries stand for data and errors by position, so
  // `[{"a":1},null]` gives `{"a":1}`, while a single entry is too short.
  const std::vector<Case> cases = {
      {"401 with any body",
       FakeReply::text("{\"errors\":\"bad\"}", 401),
       {},
       "Invalid Admin API access token. Please check your token.",
       false,
       " WARN",
       "401 Unauthorized"},
      {"403 whatever the body says",
       FakeReply::json({{"errors", "ok really"}}, 403),
       {},
       k403,
       false,
       "ERROR",
       "non-success status"},
      {"404",
       FakeReply::text("Not Found", 404),
       {},
       "Shopify API error: HTTP 404 Not Found",
       false,
       "ERROR",
       "non-success status"},
      {"429",
       FakeReply::json({{"errors", "Throttled"}}, 429),
       {},
       "Shopify API error: HTTP 429 Too Many Requests",
       false,
       "ERROR",
       "non-success status"},
      {"500 with a body",
       FakeReply::text("boom: internal detail", 500),
       {},
       "Shopify API error: HTTP 500 Internal Server Error",
       false,
       "ERROR",
       "non-success status"},
      {"a code without a phrase",
       FakeReply::text("", 599),
       {},
       "Shopify API error: HTTP 599 <unknown status code>",
       false,
       "ERROR",
       "non-success status"},
      {"300 is not followed",
       with_header(FakeReply::text("", 300), "Location", "https://elsewhere.example.com/"),
       {},
       "Shopify API error: HTTP 300 Multiple Choices",
       false,
       "ERROR",
       "non-success status"},
      {"302 is not followed",
       with_header(FakeReply::text("", 302), "Location", "https://shop.example.com/x"),
       {},
       "Shopify API error: HTTP 302 Found",
       false,
       "ERROR",
       "non-success status"},
      {"299 is a success", FakeReply::json({{"data", {{"a", 1}}}}, 299), Json{{"a", 1}}, "", false, "", ""},
      {"extensions beside data are skipped", FakeReply::data({{"a", 1}}), Json{{"a", 1}}, "", false, "", ""},
      {"an empty errors list is no error", FakeReply::json({{"errors", Json::array()}, {"data", {{"a", 1}}}}),
       Json{{"a", 1}}, "", false, "", ""},
      {"null errors are no error", FakeReply::json({{"errors", nullptr}, {"data", {{"a", 1}}}}), Json{{"a", 1}}, "",
       false, "", ""},
      {"the array form", FakeReply::text(R"([{"a":1},null])", 200, "application/json"), Json{{"a", 1}}, "", false, "",
       ""},
      {"not JSON",
       FakeReply::text("<html>oops</html>", 200, "text/html"),
       {},
       "Failed to parse GraphQL response: ",
       true,
       "ERROR",
       "JSON parse error"},
      {"text after the value",
       FakeReply::text(R"({"data":{"a":1}} trailing)", 200),
       {},
       "Failed to parse GraphQL response: ",
       true,
       "ERROR",
       "JSON parse error"},
      {"an error entry without message",
       FakeReply::text(R"({"errors":[{"locations":[]}]})", 200),
       {},
       "Failed to parse GraphQL response: missing field `message`",
       false,
       "ERROR",
       "JSON parse error"},
      {"a repeated data key",
       FakeReply::text(R"({"data":{"a":1},"data":{"a":2}})", 200),
       {},
       "Failed to parse GraphQL response: duplicate field `data`",
       false,
       "ERROR",
       "JSON parse error"},
      {"an array form that is too short",
       FakeReply::text(R"([{"a":1}])", 200),
       {},
       "Failed to parse GraphQL response: ",
       true,
       "ERROR",
       "JSON parse error"},
      {"nesting beyond 128 levels",
       FakeReply::text("{\"data\":" + nested(130) + "}", 200),
       {},
       "Failed to parse GraphQL response: ",
       true,
       "ERROR",
       "JSON parse error"},
      {"a top-level string",
       FakeReply::text("\"data\"", 200),
       {},
       "Failed to parse GraphQL response: invalid type: string \"data\", expected struct GraphQLResponse",
       false,
       "ERROR",
       "JSON parse error"},
      {"no data",
       FakeReply::text("{}", 200),
       {},
       "No data returned in GraphQL response",
       false,
       "ERROR",
       "no data in response"},
      {"data null",
       FakeReply::text(R"({"data":null})", 200),
       {},
       "No data returned in GraphQL response",
       false,
       "ERROR",
       "no data in response"},
      {"errors win over data",
       FakeReply::errors({"A", "B"}, {{"shop", nullptr}}),
       {},
       "Shopify GraphQL error: A, B",
       false,
       "ERROR",
       "GraphQL errors"},
      {"errors alone",
       FakeReply::errors({"Throttled"}),
       {},
       "Shopify GraphQL error: Throttled",
       false,
       "ERROR",
       "GraphQL errors"},
      {"a body cut off",
       cut(FakeReply::data({{"shop", {{"name", std::string(4000, 'x')}}}})),
       {},
       "Network error: ",
       true,
       "ERROR",
       "failed to read body"},
      {"a connection closed without an answer", dropped(), {}, "Network error: ", true, "ERROR", "network error"},
  };

  // Constructing the fake is enough to send the client's connections to it; no routing is set by
  // hand here. It has to live as long as the queries do.
  FakeAdmin fake;
  for (const auto& c : cases) {
    // The rows share the same assertion lines, so this name is what tells a reader which row
    // failed.
    SCOPED_TRACE(c.what);
    // Created anew for each row. A capture shared by the loop would carry over records from
    // earlier failures and spoil the count of exactly one.
    LogCapture log;
    fake.on_sequence("shop", {c.reply});
    auto r = shop_client().query(kDoc, nullptr);
    // Rows that expect a value end here. Only ERROR records are ruled out for them, so a warning
    // beside a success would pass.
    if (c.data) {
      // ASSERT rather than EXPECT, because the next line dereferences the result. A failure here
      // leaves the whole test, so the later rows do not run.
      ASSERT_TRUE(r) << r.error().display();
      EXPECT_EQ(*r, *c.data);
      EXPECT_TRUE(log.matching({"ERROR"}).empty()) << log.text();
      continue;
    }
    ASSERT_FALSE(r);
    std::string text = r.error().display();
    // For prefix rows the detail after the fixed part is left open, so the test does not depend on
    // its wording. Other rows must match to the last character.
    if (c.prefix) {
      EXPECT_TRUE(text.starts_with(c.text)) << text;
    } else {
      EXPECT_EQ(text, c.text);
    }
    // Level, log target and message have to meet in the same record, and exactly once: a failure
    // logged twice is as wrong as one not logged.
    EXPECT_EQ(log.matching({c.level, "velmorada_lib::graphql", c.message}).size(), 1u) << log.text();
    // A rejected token is logged as a warning only, so no ERROR record may accompany it.
    if (std::string(c.level) == " WARN") {
      EXPECT_TRUE(log.matching({"ERROR"}).empty()) << log.text();
    }
    // A body is never shown, and the bodies of failed statuses are not logged either.
    EXPECT_EQ(text.find("boom"), std::string::npos);
    // Only the 500 row sends this text, but the check runs for every failing row, as does the one
    // for the token below.
    EXPECT_EQ(log.text().find("internal detail"), std::string::npos);
    EXPECT_EQ(log.text().find("shpat_x"), std::string::npos);
  }
}

// The other half of the rule in the table: the body stays out of the displayed text but is kept in
// the error value, where calling code can read it.
TEST(ClientErrors, StatusFailuresCarryTheBodyForCallers) {
  FakeAdmin fake;
  fake.on_sequence("shop", {FakeReply::text("boom: internal detail", 500)});
  auto r = shop_client().query(kDoc, nullptr);
  ASSERT_FALSE(r);
  // Points into `r`, so it is valid only while `r` lives. It is null when the error is of another
  // kind, hence the ASSERT before it is used.
  auto* status = std::get_if<ShopifyError::HttpStatus>(&r.error().kind);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->status, 500);
  EXPECT_EQ(status->body, "boom: internal detail");
}

// An untyped query reports "Access denied" for such an answer, because errors win over data there.
// In a typed read, data that does not fit the record is reported first, as a parse failure.
TEST(ClientErrors, TypedReadFailsAsParseEvenBesideErrors) {
  FakeAdmin fake;
  fake.on_sequence("shop", {FakeReply::errors({"Access denied"}, {{"shop", nullptr}})});
  struct Shop {
    std::string name;
  };
  struct Data {
    Shop shop;
  };
  // Built before `data_spec`, which takes its reader for the nested field. The name given here is
  // the one that appears in "expected struct Shop".
  static const auto shop_spec = wire::RecordSpec<Shop>("Shop").required("name", &Shop::name, wire::read_string);
  static const auto data_spec = wire::RecordSpec<Data>("ShopData").required("shop", &Data::shop, shop_spec.reader());
  auto r = graphql::post_admin_graphql<Data>(shop_client(), kDoc, nullptr, data_spec.reader());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "Failed to parse GraphQL response: invalid type: null, expected struct Shop");

  // The same specs then read a good answer, which shows that the null caused the failure and not
  // the specs. The value passed is the whole `data` object, root field included.
  fake.on_data("shop", {{"shop", {{"name", "Velvet"}}}});
  auto ok = graphql::post_admin_graphql<Data>(shop_client(), kDoc, nullptr, data_spec.reader());
  ASSERT_TRUE(ok) << ok.error().display();
  EXPECT_EQ(ok->shop.name, "Velvet");
}

TEST(ClientErrors, ConnectionRefusedIsANetworkErrorWhileConnecting) {
  LogCapture log;
  // Routing changes only where the connection goes. The URL keeps the store's name, which is why
  // the log record below shows the store address and not the local port.
  http::set_test_routing(http::TestRouting{closed_port(), "/nonexistent-ca.pem"});
  auto r = shop_client().query(kDoc, nullptr);
  // Undone before the first assertion. The routing outlives this test's scope, so an ASSERT that
  // returned early would leave later code pointed at the closed port.
  http::set_test_routing(std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().display().starts_with("Network error: ")) << r.error().display();
  auto* net = std::get_if<ShopifyError::Network>(&r.error().kind);
  ASSERT_NE(net, nullptr);
  EXPECT_TRUE(net->while_connecting);
  EXPECT_EQ(
      log.matching({"ERROR", "network error", "https://test-shop.myshopify.com/admin/api/2026-04/graphql.json"}).size(),
      1u)
      << log.text();
}

TEST(ClientErrors, CertificateFromAnUntrustedAuthorityIsRefused) {
  FakeAdmin fake;
  fake.on_data("shop", {{"shop", {{"name", "x"}}}});
  velmorada::testing::TempDir dir;
  std::string other_ca = (dir.path() / "other-ca.pem").string();
  // Writes an authority that the fake's certificate does not come from, so the handshake has a
  // real file to check against and still has to fail.
  velmorada::testing::write_untrusted_ca(other_ca);

  http::set_test_routing(http::TestRouting{fake.port(), other_ca});
  auto refused = shop_client().query(kDoc, nullptr);
  // Put back before the assertions, so an early return cannot leave the wrong authority in place.
  // The last check of the test needs it as well.
  http::set_test_routing(http::TestRouting{fake.port(), fake.ca_file()});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().display().starts_with("Network error: ")) << refused.error().display();
  // A refused certificate counts as a failure while connecting, just like a refused connection,
  // since no request has been sent at that point.
  EXPECT_TRUE(std::get<ShopifyError::Network>(refused.error().kind).while_connecting);
  EXPECT_TRUE(fake.graphql_requests().empty());  // the token never left the process

  // The same server with its own authority trusted answers.
  EXPECT_TRUE(shop_client().query(kDoc, nullptr));
}

TEST(ClientErrors, CertificateForAnotherNameIsRefused) {
  // Every store host is in the fake's certificate, so a custom host shows the refusal: its
  // token-free probes fail at the handshake, and no store host is found for it.
  FakeAdmin fake;
  LogCapture log;
  auto client = graphql::ShopifyClient::from_raw_domain("not-in-the-certificate.invalid", "t");
  ASSERT_FALSE(client);
  EXPECT_TRUE(client.error().display().starts_with("'not-in-the-certificate.invalid' is not a Shopify Admin domain."));
  EXPECT_TRUE(fake.requests().empty());
  // Both probes have to fail, each with its own warning that mentions SSL. A count of two also
  // shows that the first failure does not stop the second probe.
  EXPECT_EQ(log.matching({"WARN", "redirect probe failed", "SSL"}).size(), 2u) << log.all_text();
}

TEST(ClientErrors, EmptyAddressIsRefusedBeforeAnythingIsSent) {
  FakeAdmin fake;
  for (const char* raw : {"", "   ", "https://", "http:///", "\t\n"}) {
    auto c = graphql::ShopifyClient::from_raw_domain(raw, "t");
    ASSERT_FALSE(c) << raw;
    EXPECT_EQ(c.error().display(), "Store domain cannot be empty.");
  }
  EXPECT_TRUE(fake.requests().empty());
}

TEST(ClientErrors, BodyInADeclaredCharsetIsDecoded) {
  FakeAdmin fake;
  fake.on_sequence("shop",
                   {FakeReply::text("{\"data\":{\"name\":\"Caf\xE9\"}}", 200, "application/json; charset=ISO-8859-1")});
  auto r = shop_client().query(kDoc, nullptr);
  ASSERT_TRUE(r) << r.error().display();
  // The single byte E9 is "é" in ISO-8859-1 but is not valid UTF-8 on its own. The value matches
  // only if the declared charset is applied before the JSON is parsed, which turns it into the
  // bytes C3 A9.
  EXPECT_EQ((*r)["name"], "Caf\u00e9");
}
