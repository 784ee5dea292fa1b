// The fake Admin API itself, which every command test leans on: how it picks the reply for a
// document, what it records, and its file, staged-upload and document-collection services.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fake/document_log.hpp"
#include "fake/fake_admin.hpp"
#include "fake/graphql_document.hpp"
#include "graphql/client.hpp"
#include "http/http.hpp"

using namespace velmorada;
using velmorada::testing::FakeAdmin;
using velmorada::testing::FakeReply;
namespace gql = velmorada::testing::gql;

// The fake picks its scripted reply by this field name, so a wrong answer here would give a
// command the reply meant for another.
TEST(FakeRootField, FindsTheFirstFieldPastCommentsOperationsAndAliases) {
  struct Case {
    const char* doc;
    std::string field;
  };
  // Several rows hold decoys: braces inside a comment and inside a string argument, a "(" as a
  // variable's default, an alias before the real name, and a fragment defined ahead of the
  // operation. An inline fragment at the root is entered, not returned.
  const std::vector<Case> cases = {
      {"{ shop { id } }", "shop"},
      {"# @meta: {\"k\":\"products_export\"}\nmutation { bulkOperationRunQuery(query: \"{ x }\") { bulkOperation { id "
       "} } }",
       "bulkOperationRunQuery"},
      {"query Named($a: Int = 5, $b: [String!]! = [\"(\"]) @cached(ttl: 1) { alias: products(first: $a) { nodes { id } "
       "} }",
       "products"},
      {"fragment F on Shop { id name }\nquery { shop { ...F } }", "shop"},
      {"# one\n  query  # two\n { node(id: \"gid://shopify/Product/1\") { id } }", "node"},
      {"query { ... on QueryRoot { shop { id } } }", "shop"},
      {"mutation Cancel { bulkOperationCancel(id: \"gid://x\") { userErrors { message } } }", "bulkOperationCancel"},
      {"subscription { x }", "x"},
      {"not graphql", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto f = gql::first_root_field(c.doc, nullptr);
    // No field found is written as an empty name, so the rows without a usable document fit the
    // same comparison.
    EXPECT_EQ(f ? f->name : "", c.field) << c.doc;
  }
}

TEST(FakeRootField, ReadsTheFieldsArgumentsWithVariablesResolved) {
  auto f = gql::first_root_field(
      "mutation Stage($name: String!) { stagedUploadsCreate(input: [{resource: BULK_MUTATION_VARIABLES, filename: "
      "$name, "
      "mimeType: \"text/jsonl\", httpMethod: POST, size: -12, ratio: 1.5e2, on: true, off: null}], missing: $nope) { x "
      "} }",
      {{"name", "vars.jsonl"}});
  ASSERT_TRUE(f);
  // Comparing the dumped text also fixes the order of the arguments. Enum values become strings,
  // `1.5e2` becomes 150.0, and a variable that was not supplied gives null instead of dropping the
  // argument.
  EXPECT_EQ(f->arguments.dump(),
            R"({"input":[{"resource":"BULK_MUTATION_VARIABLES","filename":"vars.jsonl","mimeType":"text/jsonl",)"
            R"("httpMethod":"POST","size":-12,"ratio":150.0,"on":true,"off":null}],"missing":null})");
  // A block string loses its blank first and last lines and the indentation its lines share. Here
  // that is four spaces, so `products` at six keeps two.
  auto block = gql::first_root_field(
      "mutation { bulkOperationRunQuery(query: \"\"\"\n    {\n      products { id }\n    }\n  \"\"\", "
      "groupObjects: true) { bulkOperation { id } } }",
      nullptr);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->arguments["query"], "{\n  products { id }\n}");
  // A raw literal, so the backslashes reach the parser as written and it has to decode them
  // itself.
  auto escaped = gql::first_root_field(R"({ a(s: "q\"\\\n\u00e9") })", nullptr);
  EXPECT_EQ(escaped->arguments["s"], "q\"\\\n\u00e9");
}

TEST(FakeAdminReplies, ScriptedSequencesUnscriptedFieldsAndMissingTokens) {
  FakeAdmin fake;
  // Replies are used up one per request, in order. Three queries against two replies show what
  // happens at the end of the list.
  fake.on_sequence("shop", {FakeReply::data({{"n", 1}}), FakeReply::data({{"n", 2}})});
  auto client = *graphql::ShopifyClient::from_raw_domain(FakeAdmin::kShop, "t");
  EXPECT_EQ((*client.query("{ shop { id } }", nullptr))["n"], 1);
  EXPECT_EQ((*client.query("{ shop { id } }", nullptr))["n"], 2);
  EXPECT_EQ((*client.query("{ shop { id } }", nullptr))["n"], 2);  // the last one repeats

  // A field without a script fails loudly and by name, so a test that forgot to script a reply can
  // see which one is needed.
  auto unscripted = client.query("{ products(first: 1) { nodes { id } } }", nullptr);
  ASSERT_FALSE(unscripted);
  EXPECT_EQ(unscripted.error().display(),
            "Shopify GraphQL error: fake Admin API: no reply scripted for root field `products`");

  // The client accepts an empty token, so the request is really sent and it is the fake that turns
  // it down.
  auto tokenless = *graphql::ShopifyClient::from_raw_domain(FakeAdmin::kShop, "");
  EXPECT_EQ(tokenless.query("{ shop { id } }", nullptr).error().display(),
            "Invalid Admin API access token. Please check your token.");
  // Three for `shop`, one for `products` and one without a token: requests that were answered with
  // an error are recorded too.
  EXPECT_EQ(fake.graphql_requests().size(), 5u);
  fake.clear_requests();
  EXPECT_TRUE(fake.requests().empty());
}

TEST(FakeAdminFiles, ServesFilesOnTheirHostWithOrWithoutASignedQuery) {
  FakeAdmin fake;
  std::string url = fake.serve_file("/results/op1.jsonl?X-Goog-Signature=abc", "{\"id\":1}\n");
  EXPECT_EQ(url, "https://storage.test/results/op1.jsonl?X-Goog-Signature=abc");
  auto got = http::perform(http::Request{.url = url});
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, "{\"id\":1}\n");
  EXPECT_EQ(fake.requests().back().query_string, "X-Goog-Signature=abc");
  // The path is one that is served, but on another host, so the lookup has to take the host into
  // account.
  auto other_host = http::perform(http::Request{.url = "https://cdn.shopify.com/results/op1.jsonl"});
  ASSERT_TRUE(other_host);
  EXPECT_EQ(other_host->status, 404);
}

TEST(FakeAdminFiles, StagedUploadsTakeParametersInOrderAndTheFileLast) {
  FakeAdmin fake;
  Json target = fake.staged_upload_target("tmp/1/bulk/vars.jsonl");
  EXPECT_EQ(target["url"], "https://storage.test/staged-uploads");
  http::Request up{.method = "POST", .url = target["url"].get<std::string>()};
  // Copied in the order given, ahead of the file. The fake checks where the file stands, so this
  // order matters.
  for (const auto& p : target["parameters"])
    up.form.push_back({p["name"].get<std::string>(), p["value"].get<std::string>()});
  up.form.push_back({"file", "{\"input\":{}}\n", "vars.jsonl", "text/jsonl"});
  auto ok = http::perform(up);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 201);
  // The file is stored under the key that the target was created with, not under its own file
  // name.
  EXPECT_EQ(fake.uploaded_file("tmp/1/bulk/vars.jsonl"), "{\"input\":{}}\n");
  const auto parts = fake.requests().back().parts;
  // One more than the parameters, for the file itself.
  ASSERT_EQ(parts.size(), target["parameters"].size() + 1);
  EXPECT_EQ(parts.front().name, "Content-Type");
  EXPECT_EQ(parts.back().filename, "vars.jsonl");
  EXPECT_EQ(parts.back().content_type, "text/jsonl");

  // With the last element as the new start, the file moves to the front and the rest shift by one:
  // p1, p2, file becomes file, p1, p2. The parts are the same, so only their order can cause the
  // 400.
  std::rotate(up.form.begin(), up.form.end() - 1, up.form.end());  // the file first
  auto refused = http::perform(up);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
}

TEST(FakeAdminDocuments, CollectsSentDocumentsAndTheBulkQueriesInsideThem) {
  FakeAdmin fake;
  fake.on_data("bulkOperationRunQuery",
               {{"bulkOperationRunQuery", {{"bulkOperation", nullptr}, {"userErrors", Json::array()}}}});
  auto client = *graphql::ShopifyClient::from_raw_domain(FakeAdmin::kShop, "t");
  // Travels as the variable `$q`, not as the text of the request, so it is collected only if the
  // fake looks inside the bulk call.
  const std::string inner = "{ collections { edges { node { id handle } } } }";
  ASSERT_TRUE(
      client.query("mutation Run($q: String!) { bulkOperationRunQuery(query: $q) { bulkOperation { id } "
                   "userErrors { field message } } }",
                   {{"q", inner}}));
  // Adds a document directly, without any request, to the same collection.
  velmorada::testing::record_document("query Recorded { shop { id } }");
  std::string collected;
  // Joins all files in the directory, because neither the file that holds a document nor the order
  // of listing is fixed.
  for (const auto& f : std::filesystem::directory_iterator(velmorada::testing::document_collection_dir())) {
    std::ifstream in(f.path());
    collected += std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Documents are looked for in their JSON form, quotes and escapes included, as that is how the
  // collection stores them.
  for (const std::string& doc : {inner, std::string("query Recorded { shop { id } }")})
    EXPECT_NE(collected.find(Json(doc).dump()), std::string::npos) << doc;
}
