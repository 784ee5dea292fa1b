// Where the access token goes: only to a bare <label>.myshopify.com host, in a URL built from that
// host. Every domain text is tried through the real commands against the fake, whose request log
// shows which host received the token (the fake's certificate also covers the other hosts, so a
// request that went astray would arrive there and be seen).
#include <gtest/gtest.h>

#include "fake/fake_admin.hpp"
#include "support/invoke.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using namespace velmorada::testing;

namespace {

const std::string kToken = "shpat_where_does_it_go";

std::string refusal(const std::string& host) {
  return "'" + host +
         "' is not a Shopify Admin domain. Please enter your store's .myshopify.com subdomain (e.g. "
         "my-store.myshopify.com).";
}

struct Case {
  std::string domain;
  std::string token_host;  // empty: refused before any request carries the token
  std::string error;       // the refusal, when refused
};

// The custom host "shop.test" names acme.myshopify.com in its admin redirect; "vanity.test"
// names nothing.
void script_custom_hosts(FakeAdmin& fake) {
  fake.on_path("GET", "/admin", [](const RecordedRequest& r) {
    if (r.host.starts_with("shop.test")) {
      FakeReply reply = FakeReply::text("", 302);
      reply.headers = {{"Location", "https://acme.myshopify.com/admin"}};
      return reply;
    }
    return FakeReply::text("Not Found", 404);
  });
}

std::vector<std::string> token_hosts(const FakeAdmin& fake) {
  std::vector<std::string> out;
  for (const auto& r : fake.requests())
    if (!r.header("x-shopify-access-token").empty()) out.push_back(r.host);
  return out;
}

}  // namespace

TEST(TokenHost, OnlyABareStoreHostEverReceivesTheToken) {
  const std::vector<Case> cases = {
      {"acme.myshopify.com", "acme.myshopify.com", ""},
      {" HTTPS://Acme.MyShopify.com/ ", "acme.myshopify.com", ""},
      {"acme", "acme.myshopify.com", ""},
      // Texts that end like a store host but name another one: once counted as store hosts.
      {"custom.test/x.myshopify.com", "", refusal("custom.test/x.myshopify.com")},
      {"custom.test?.myshopify.com", "", refusal("custom.test?.myshopify.com")},
      {"custom.test#.myshopify.com", "", refusal("custom.test#.myshopify.com")},
      {"custom.test:443/.myshopify.com", "", refusal("custom.test:443/.myshopify.com")},
      // A user part ahead of the real host: once pasted into the URL as it was.
      {"acme.myshopify.com@custom.test", "", refusal("acme.myshopify.com@custom.test")},
      {"acme.myshopify.com:x@custom.test/", "", refusal("acme.myshopify.com:x@custom.test")},
      // A sub-domain of a store host and a store host with a path are no bare store host.
      {"cdn.acme.myshopify.com", "", refusal("cdn.acme.myshopify.com")},
      {"acme.myshopify.com/admin", "", refusal("acme.myshopify.com/admin")},
      {"my store", "", refusal("my store.myshopify.com")},
      // A custom domain is resolved by token-free probes; the token goes to what it names.
      {"Shop.Test", "acme.myshopify.com", ""},
      {"vanity.test", "", refusal("vanity.test")},
  };
  for (const char* command : {"verify_store", "get_product_metafield_definitions"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(command) + " with " + c.domain);
      FakeAdmin fake;
      script_custom_hosts(fake);
      auto app = std::make_shared<TestApp>();
      auto r = invoke(command, {{"domain", c.domain}, {"token", kToken}}, app);
      auto hosts = token_hosts(fake);
      if (c.token_host.empty()) {
        EXPECT_EQ(r.error(), c.error);
        EXPECT_TRUE(hosts.empty()) << hosts.front();
      } else {
        ASSERT_EQ(hosts.size(), 1u) << r.json;
        EXPECT_EQ(hosts[0], c.token_host);
        EXPECT_EQ(fake.graphql_requests().at(0).path, "/admin/api/2026-04/graphql.json");
      }
      for (const auto& req : fake.requests()) {
        if (req.host != c.token_host) {
          EXPECT_EQ(req.header("x-shopify-access-token"), "") << req.host;
        }
      }
    }
  }
}
