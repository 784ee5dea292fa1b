// What one Admin GraphQL call puts on the wire: URL, headers and body, with and without variables.
#include <gtest/gtest.h>

#include "fake/fake_admin.hpp"
#include "graphql/client.hpp"
#include "wire/json_write.hpp"

using namespace velmorada;
using velmorada::testing::FakeAdmin;

// Checks what a client sends by scripting a FakeAdmin with an answer for one root field, sending a
// query, and then reading the requests the fake recorded. The answer has to be scripted before the
// call, and the log is read after it. The first two tests compare the body with literal text, so
// member order and spacing count. The last one needs no server: it calls request_body directly and
// holds its text against the JSON writer's.
TEST(RequestShape, PostsQueryToTheVersionedEndpointWithTokenAndAgent) {
  FakeAdmin fake;
  fake.on_data("shop", {{"shop", {{"name", "Test"}}}});
  auto client = graphql::ShopifyClient::from_raw_domain("  Test-Shop ", "shpat_secret");
  ASSERT_TRUE(client);
  auto data = client->query("query Shop { shop { name } }", nullptr);
  ASSERT_TRUE(data) << data.error().display();
  EXPECT_EQ((*data)["shop"]["name"], "Test");

  auto reqs = fake.graphql_requests();
  ASSERT_EQ(reqs.size(), 1u);
  const auto& r = reqs[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.host, "test-shop.myshopify.com");
  EXPECT_EQ(r.path, "/admin/api/2026-04/graphql.json");
  EXPECT_EQ(r.header("x-shopify-access-token"), "shpat_secret");
  EXPECT_EQ(r.header("user-agent"), "velmorada");
  EXPECT_EQ(r.header("content-type"), "application/json");
  EXPECT_EQ(r.body, R"({"query":"query Shop { shop { name } }"})");
  EXPECT_FALSE(r.has_variables);
  EXPECT_EQ(r.root_field, "shop");
}

TEST(RequestShape, SendsVariablesUnlessNullAndAnEmptyObjectAsItIs) {
  FakeAdmin fake;
  fake.on_data("products", {{"products", {{"nodes", Json::array()}}}});
  auto client = graphql::ShopifyClient::from_raw_domain(FakeAdmin::kShop, "t");
  ASSERT_TRUE(client);
  const char* doc = "query P($q: String) { products(first: 1, query: $q) { nodes { id } } }";
  ASSERT_TRUE(client->query(doc, Json::object()));
  // The value holds a bare quote, title:a"b. On the wire it must be escaped as a\"b, and in
  // root_arguments it appears unescaped again, put in place of $q.
  ASSERT_TRUE(client->query(doc, {{"q", "title:a\"b"}}));
  auto reqs = fake.graphql_requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].body, std::string(R"({"query":")") + doc + R"(","variables":{}})");
  EXPECT_TRUE(reqs[0].has_variables);
  EXPECT_EQ(reqs[1].body, std::string(R"({"query":")") + doc + R"(","variables":{"q":"title:a\"b"}})");
  EXPECT_EQ(reqs[1].root_arguments["query"], "title:a\"b");
  // The document itself gives this argument as a literal, so root_arguments mixes literals with
  // values taken from variables.
  EXPECT_EQ(reqs[1].root_arguments["first"], 1);
}

// The body is written member by member; it reads as the JSON writer writes the object
// {query, variables}, whatever the document and the variables hold.
TEST(RequestShape, BodyReadsAsTheWrittenObjectOfQueryAndVariables) {
  struct Case {
    const char* what;
    std::string query;
    Json variables;
  };
  const std::vector<Case> cases = {
      {"no variables", "query { shop { name } }", nullptr},
      {"empty variables", "", Json::object()},
      {"escapes in the document", "query {\n\t\"a\\b\" \x01 caf\xC3\xA9 \xFF}", {{"q", "x"}}},
      {"variables in their own order", "q", {{"id1", "gid://a/1"}, {"id0", "b\"\\\n\xE2\x82\xAC"}}},
      {"nested variables", "m", {{"input", {{"n", 2}, {"f", 0.5}, {"l", Json::array({true, nullptr, "\xC3"})}}}}},
  };
  for (const auto& c : cases) {
    Json whole = Json::object();
    whole["query"] = c.query;
    // Only null leaves the member out; an empty object still writes "variables":{}.
    if (!c.variables.is_null()) whole["variables"] = c.variables;
    // Control and invalid UTF-8 bytes such as \x01 and \xFF need no fixed spelling here, only the
    // same one from both writers.
    EXPECT_EQ(graphql::request_body(c.query, c.variables), wire::write_json(whole)) << c.what;
  }
}
