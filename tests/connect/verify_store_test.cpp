// verify_store against the fake Admin API: the profile it answers, custom-domain resolution (the
// custom host never sees the token), and the user's text for every kind of failure.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "commands/verify.hpp"
#include "fake/fake_admin.hpp"
#include "http/http.hpp"
#include "support/invoke.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using namespace velmorada::testing;
using commands::verify::verify_user_message;
using commands::verify::with_thousands_separators;

namespace {

// Builds the data of a good answer, then lays the overrides over it: keys of shop_overrides change
// the shop object, keys of counts change the top level beside it. The text "<absent>" takes a key
// out altogether, while null stays in the answer as null, so a test can tell the two apart:
// {"plan", "<absent>"} gives a shop without a plan, {"plan", nullptr} one whose plan is null.
Json shop_data(Json shop_overrides = Json::object(), Json counts = Json::object()) {
  Json shop = {{"name", "Test Shop"},
               {"myshopifyDomain", "test-shop.myshopify.com"},
               {"plan", {{"publicDisplayName", "Basic"}}},
               {"currencyCode", "EUR"},
               {"description", "Boards and wax"},
               {"primaryDomain", {{"host", "shop.example.com"}}}};
  // An override replaces the whole value and is not merged into it, so a new primaryDomain has to
  // bring its own host. A key the shop lacks would be added.
  for (auto it = shop_overrides.begin(); it != shop_overrides.end(); ++it) {
    if (it.value().is_string() && it.value() == "<absent>") shop.erase(it.key());
    else shop[it.key()] = it.value();
  }
  // The counts stand next to shop, not inside it. 1234567 needs two separators and 999 none, so
  // the default answer covers both ways of writing a count.
  Json data = {{"shop", shop}, {"productsCount", {{"count", 1234567}}}, {"productVariantsCount", {{"count", 999}}}};
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    if (it.value().is_string() && it.value() == "<absent>") data.erase(it.key());
    else data[it.key()] = it.value();
  }
  return data;
}

// Each test gets a fake and an app of its own, while the log capture is only a reference to what
// LogCapture::get() hands out. The fake is declared before the app, so it is there before the app
// is made and is destroyed after the fixture lets go of the app.
class VerifyStore : public ::testing::Test {
 protected:
  // The capture is not made anew with the fixture, so lines from an earlier test would otherwise
  // add to the exact counts checked here.
  void SetUp() override { logs.clear(); }
  // Domain and token go in exactly as given; trimming, lower-casing and completing the host are
  // left to the command under test.
  Invocation verify(const std::string& domain, const std::string& token = "shpat_tok") {
    return invoke("verify_store", {{"domain", domain}, {"token", token}}, app);
  }
  // A request is picked when the header holds anything at all, not just the expected token, so a
  // trimmed or altered token is found too.
  std::vector<RecordedRequest> token_bearing() {
    std::vector<RecordedRequest> out;
    for (auto& r : fake.requests())
      if (!r.header("x-shopify-access-token").empty()) out.push_back(r);
    return out;
  }

  FakeAdmin fake;
  std::shared_ptr<TestApp> app = std::make_shared<TestApp>();
  LogCapture& logs = LogCapture::get();
};

}  // namespace

TEST_F(VerifyStore, AnswersTheStoreProfile) {
  fake.on_data("shop", shop_data());
  // The spaces, the scheme, the capitals and the closing slash must all be gone from the host that
  // is asked, which is checked on the recorded request below.
  auto r = verify(" HTTPS://Test-Shop.MyShopify.com/ ", " shpat_tok ");
  ASSERT_TRUE(r.ok) << r.json;
  Json v = r.value();
  EXPECT_EQ(v["id"], "test-shop.myshopify.com");
  EXPECT_EQ(v["name"], "Test Shop");
  EXPECT_EQ(v["domain"], "test-shop.myshopify.com");
  EXPECT_EQ(v["primaryDomain"], "shop.example.com");
  EXPECT_EQ(v["plan"], "Basic");
  // The counts come in as numbers and go out as text with separators, while the log line further
  // down keeps the plain digits, 1234567.
  EXPECT_EQ(v["products"], "1,234,567");
  EXPECT_EQ(v["variants"], "999");
  EXPECT_EQ(v["currency"], "EUR");
  EXPECT_EQ(v["token"], " shpat_tok ");  // as received, not trimmed
  EXPECT_EQ(v["description"], "Boards and wax");

  auto reqs = fake.requests();
  // One request in all: an address that already ends in .myshopify.com takes no resolving step.
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].host, "test-shop.myshopify.com");
  EXPECT_EQ(reqs[0].document, commands::verify::kVerifyQuery);
  // The comparison above follows the constant wherever it goes; the fixed length makes a change to
  // the query's size show up here.
  EXPECT_EQ(commands::verify::kVerifyQuery.size(), 195u);
  EXPECT_FALSE(reqs[0].has_variables);

  EXPECT_EQ(logs.count({" INFO ", "velmorada_lib::commands::verify:", "POST verify_store query",
                        "shop_domain=\"test-shop.myshopify.com\""}),
            1u);
  EXPECT_EQ(logs.count({"verify_store success", "shop=\"Test Shop\"", "domain=\"test-shop.myshopify.com\"",
                        "primary=\"shop.example.com\"", "plan=\"Basic\"", "currency=\"EUR\"", "products=1234567",
                        "variants=999"}),
            1u);
  // Searched for without the surrounding spaces, so the token is found in the log whether it was
  // written trimmed or as received.
  EXPECT_FALSE(logs.mentions("shpat_tok"));
}

// Each case changes one part of the answer and looks at one member. A missing count and a null
// count both read as "0", and an empty primary host reads as null like a missing domain, but an
// empty description stays "" and only a null one becomes null.
TEST_F(VerifyStore, ReadsWhatTheAnswerLeavesOut) {
  struct Case {
    const char* name;
    Json data;
    const char* member;
    Json want;
  };
  const Case cases[] = {
      {"no product count", shop_data({}, {{"productsCount", "<absent>"}}), "products", "0"},
      {"null product count", shop_data({}, {{"productsCount", nullptr}}), "products", "0"},
      {"no variant count", shop_data({}, {{"productVariantsCount", "<absent>"}}), "variants", "0"},
      {"a thousand", shop_data({}, {{"productsCount", {{"count", 1000}}}}), "products", "1,000"},
      {"null primary domain", shop_data({{"primaryDomain", nullptr}}), "primaryDomain", nullptr},
      {"no primary domain", shop_data({{"primaryDomain", "<absent>"}}), "primaryDomain", nullptr},
      {"empty primary host", shop_data({{"primaryDomain", {{"host", ""}}}}), "primaryDomain", nullptr},
      {"null description", shop_data({{"description", nullptr}}), "description", nullptr},
      {"empty description", shop_data({{"description", ""}}), "description", ""},
      {"another store host answered", shop_data({{"myshopifyDomain", "real-shop.myshopify.com"}}), "id",
       "real-shop.myshopify.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Three cases expect exactly one line with "(none)"; without clearing, the second of them
    // would count two.
    logs.clear();
    fake.on_data("shop", c.data);
    auto r = verify("test-shop");
    ASSERT_TRUE(r.ok) << r.json;
    Json v = r.value();
    EXPECT_EQ(v[c.member], c.want);
    // Where the answer to the caller holds null, the log line says "(none)" instead.
    if (std::string_view(c.member) == "primaryDomain") {
      EXPECT_EQ(logs.count({"verify_store success", "primary=\"(none)\""}), 1u);
    }
    // Both id and domain come from the host the store answered with, not from the one that was
    // asked.
    if (std::string_view(c.member) == "id") {
      EXPECT_EQ(v["domain"], c.want);
    }
  }
  // A bare store name is queried directly, never resolved.
  for (const auto& r : fake.requests()) EXPECT_EQ(r.host, "test-shop.myshopify.com");
}

TEST_F(VerifyStore, EmptyAddressSendsNothing) {
  // Nothing is left of any of these once spaces, scheme and slashes are taken off, so they must
  // all fail like the empty text.
  for (const char* domain : {"", "   ", "https://", "http:///"}) {
    SCOPED_TRACE(domain);
    logs.clear();
    EXPECT_EQ(verify(domain).error(), "Store domain cannot be empty.");
    EXPECT_EQ(logs.count({" WARN ", "empty domain input"}), 1u);
  }
  // Looked at after the loop, so that it covers all four inputs together.
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(VerifyStore, CustomDomainIsResolvedAndNeverSeesTheToken) {
  // The custom host answers /admin with a redirect, and its Location names the store's own host,
  // from which the command learns where to send the query.
  fake.on_path("GET", "/admin", [](const RecordedRequest&) {
    FakeReply r = FakeReply::text("", 301);
    r.headers = {{"Location", "https://real-shop.myshopify.com/admin"}};
    return r;
  });
  fake.on_data("shop", shop_data({{"myshopifyDomain", "real-shop.myshopify.com"}}));
  auto r = verify("Shop.Example.com");
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.value()["id"], "real-shop.myshopify.com");

  // Exactly one request may carry the token, and it must go to the resolved host. The size is
  // asserted first because sent[0] is read next.
  auto sent = token_bearing();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "real-shop.myshopify.com");
  for (const auto& req : fake.requests())
    if (req.host == "shop.example.com") {
      EXPECT_EQ(req.header("x-shopify-access-token"), "") << req.path;
    }
  // The log names the host in lower case, though it was typed as Shop.Example.com.
  EXPECT_EQ(logs.count({"custom domain detected, resolving to .myshopify.com", "custom=\"shop.example.com\""}), 1u);
  EXPECT_EQ(
      logs.count({"resolved custom domain", "custom=\"shop.example.com\"", "resolved=\"real-shop.myshopify.com\""}),
      1u);
}

TEST_F(VerifyStore, CustomDomainThatLeadsNowhere) {
  // A plain page with status 200 offers neither a redirect nor a store host in its text, so
  // resolving has nothing to go by.
  fake.on_path("GET", "/",
               [](const RecordedRequest&) { return FakeReply::text("<html>just a shop</html>", 200, "text/html"); });
  auto r = verify("https://Shop.Example.com/");
  EXPECT_EQ(
      r.error(),
      "'shop.example.com' is not a Shopify Admin domain. Please enter your store's .myshopify.com subdomain (e.g. "
      "my-store.myshopify.com).");
  // The failure comes before any query is sent, and the query is the request that would carry the
  // token.
  EXPECT_TRUE(fake.graphql_requests().empty());
  EXPECT_EQ(logs.count({"ERROR", "could not resolve custom domain", "custom=\"shop.example.com\""}), 1u);
}

TEST_F(VerifyStore, WordsEveryFailureForTheUser) {
  struct Case {
    const char* name;
    FakeReply reply;
    std::string want;
  };
  Json no_plan = shop_data({{"plan", "<absent>"}});
  Json null_plan = shop_data({{"plan", nullptr}});
  // The errors case carries a complete shop as well, and the errors must still win over it. A
  // missing plan and a null plan both fail to parse but are worded differently.
  const Case cases[] = {
      {"404", FakeReply::text("Not Found", 404),
       "Admin API not found at 'test-shop.myshopify.com'. This usually means the domain is not a Shopify store. Try "
       "the "
       ".myshopify.com subdomain instead."},
      {"401", FakeReply::json({{"errors", "bad token"}}, 401),
       "Invalid Admin API access token. Please check your token."},
      {"500", FakeReply::text("oops", 500), "Shopify API error: HTTP 500 Internal Server Error"},
      {"GraphQL errors beside data", FakeReply::errors({"Throttled"}, shop_data()), "Shopify GraphQL error: Throttled"},
      {"no plan", FakeReply::data(no_plan), "Failed to parse GraphQL response: missing field `plan`"},
      {"null plan", FakeReply::data(null_plan),
       "Failed to parse GraphQL response: invalid type: null, expected struct ShopifyPlan"},
      {"no data", FakeReply::json(Json::object()), "No data returned in GraphQL response"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler keeps its own copy of the reply, since the fake belongs to the fixture and
    // outlives this test's local cases.
    fake.on("shop", [reply = c.reply](const RecordedRequest&) { return reply; });
    EXPECT_EQ(verify("HTTPS://TEST-SHOP.myshopify.com").error(), c.want);
  }

  FakeReply dropped;
  dropped.close_without_answer = true;
  fake.on("shop", [dropped](const RecordedRequest&) { return dropped; });
  // The text in the middle is the HTTP client's own, so just the words around it are checked.
  std::string e = verify("test-shop").error();
  EXPECT_TRUE(e.starts_with("Network error connecting to shop: ")) << e;
  EXPECT_TRUE(e.ends_with(". Check the connection and try again.")) << e;
}

TEST_F(VerifyStore, HostThatCannotBeReached) {
  // A port that nobody listens on: the connection is refused.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which lets the system choose a free one; getsockname
  // then tells which. The socket is bound but never listens.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(s);
  http::set_test_routing(http::TestRouting{ntohs(addr.sin_port), fake.ca_file()});
  EXPECT_EQ(verify("test-shop").error(),
            "Invalid store domain (hostname not found): 'test-shop.myshopify.com'. Please check the domain name.");

  // A certificate that does not check out fails the handshake.
  std::string untrusted = fake.ca_file() + ".untrusted.pem";
  // Routing goes back to the fake's live port, but with a CA file that does not vouch for its
  // certificate, so the connection is made and the handshake fails. The user reads the same text
  // as for a refused connection.
  write_untrusted_ca(untrusted);
  http::set_test_routing(http::TestRouting{fake.port(), untrusted});
  EXPECT_EQ(verify("test-shop").error(),
            "Invalid store domain (hostname not found): 'test-shop.myshopify.com'. Please check the domain name.");
  // The routing is set through a free function and is not part of the fixture, so it is put back
  // rather than left on the untrusted file.
  http::set_test_routing(http::TestRouting{fake.port(), fake.ca_file()});
}

TEST(VerifyUserMessage, NetworkDescriptions) {
  const std::string invalid =
      "Invalid store domain (hostname not found): 'a.myshopify.com'. Please check the domain name.";
  struct Case {
    const char* description;
    bool while_connecting;  // as the HTTP client decided it
    std::string want;
  };
  // With while_connecting true, every description here gives the invalid-domain text, even a
  // timeout. With false the wording decides: "dns error", "failed to resolve host" and "tcp
  // connect error" still give it, and the rest are quoted in the network text.
  const Case cases[] = {
      {"Couldn't resolve host name: Could not resolve host: a.myshopify.com", true, invalid},
      {"lookup failed: dns error", false, invalid},
      {"failed to resolve host", false, invalid},
      {"tcp connect error: connection refused", false, invalid},
      {"Couldn't connect to server: Failed to connect to a.myshopify.com port 443", true, invalid},
      {"SSL connect error: handshake failed", true, invalid},
      {"Timeout was reached: Connection timed out after 300000 milliseconds", true, invalid},
      // The client's wording alone does not make it a connect failure.
      {"Couldn't connect to server: Failed to connect to a.myshopify.com port 443", false,
       "Network error connecting to shop: Couldn't connect to server: Failed to connect to a.myshopify.com port 443. "
       "Check the connection and try again."},
      {"Timeout was reached: Operation timed out after 30000 milliseconds", false,
       "Network error connecting to shop: Timeout was reached: Operation timed out after 30000 milliseconds. Check the "
       "connection and try again."},
      {"Failure when receiving data from the peer", false,
       "Network error connecting to shop: Failure when receiving data from the peer. Check the connection and try "
       "again."},
      {"Connection Refused by peer later", false,
       "Network error connecting to shop: Connection Refused by peer later. Check the connection and try again."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(verify_user_message(ShopifyError::network(c.description, c.while_connecting), "a.myshopify.com"), c.want)
        << c.description;
  // An error that is not a network one passes through unchanged, and the host "x" appears nowhere
  // in it.
  EXPECT_EQ(verify_user_message(ShopifyError::message("Store domain cannot be empty."), "x"),
            "Store domain cannot be empty.");
}

TEST(VerifyUserMessage, ThousandsSeparators) {
  // The values sit on both sides of the points where a comma is added, 999 and 1000 among them.
  // The last is the largest 64-bit value: its 20 digits leave a first group of two, "18".
  const std::pair<std::uint64_t, const char*> cases[] = {{0, "0"},
                                                         {999, "999"},
                                                         {1000, "1,000"},
                                                         {12345, "12,345"},
                                                         {999999, "999,999"},
                                                         {1234567, "1,234,567"},
                                                         {18446744073709551615ull, "18,446,744,073,709,551,615"}};
  for (const auto& [n, want] : cases) EXPECT_EQ(with_thousands_separators(n), want) << n;
}
