// Listing, cancelling and reading back bulk operations, and starting product and collection
// exports, all through the fake Admin API and the real dispatcher.
#include <gtest/gtest.h>

#include "commands/bulk.hpp"
#include "fake/fake_admin.hpp"
#include "records/job_meta.hpp"
#include "support/invoke.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using velmorada::testing::FakeAdmin;
using velmorada::testing::FakeReply;
using velmorada::testing::invoke;
using velmorada::testing::LogCapture;

namespace {

// Runs the bulk commands by name and checks both ends: the request that reaches the fake API, and
// the JSON or error text that comes back to the caller. A test first registers the fake's answer
// for a root field, then invokes the command, then reads the recorded requests and the captured
// log. Listing, cancelling and launching share one shape of operation, built by a helper and
// altered per case. The product export test closes the circle by storing the text it sent and
// reading it back through the listing and the single lookup. The log is shared between tests and
// is therefore cleared before each one; the token is a recognisable text so that a leak into the
// log can be searched for.
constexpr const char* kToken = "shpat_bulk_secret_token";

// Builds an operation as the API reports it, with objectCount as a string and null for what is not
// known yet. A test names only what differs from a fresh operation without results.
Json node(const std::string& id, const std::string& status, Json extra = Json::object()) {
  Json n = {{"id", id},
            {"type", "QUERY"},
            {"status", status},
            {"errorCode", nullptr},
            {"createdAt", "2026-07-01T10:00:00Z"},
            {"completedAt", nullptr},
            {"objectCount", "0"},
            {"url", nullptr}};
  // Assigning by key replaces a default or adds a new member, so `extra` can both set "url" and
  // bring in "query", which the defaults do not have.
  for (auto it = extra.begin(); it != extra.end(); ++it) n[it.key()] = it.value();
  return n;
}

// Wraps an operation in the launch answer. Passing null for `op` gives a present but null
// "bulkOperation"; the cases for absent members build their JSON by hand, since this helper writes
// both members whatever it is given.
Json run_query_data(const Json& op, const Json& user_errors = Json::array()) {
  return {{"bulkOperationRunQuery", {{"bulkOperation", op}, {"userErrors", user_errors}}}};
}

// GoogleTest constructs the fixture anew for each test, so recorded requests and registered
// answers do not carry over. `fake` is declared before `app`, so it is constructed first and
// destroyed last, and is there for the whole life of the app.
class BulkCommands : public ::testing::Test {
 protected:
  // The log capture is a single instance that outlives the fixture. Without clearing it, the exact
  // line counts below would include lines from earlier tests.
  void SetUp() override { LogCapture::instance().clear(); }

  // Supplies the domain and token that the commands here are called with. Members of `extra` win
  // over these two, as they are assigned afterwards.
  Json args(Json extra = Json::object()) {
    Json a = {{"domain", "test-shop"}, {"token", kToken}};
    for (auto it = extra.begin(); it != extra.end(); ++it) a[it.key()] = it.value();
    return a;
  }

  // Checks only that the dispatcher knew the command; whether the command succeeded is left to the
  // caller, as many tests expect an error.
  velmorada::testing::Invocation run(const char* command, const Json& a) {
    auto r = invoke(command, a, app);
    EXPECT_TRUE(r.handled) << command;
    return r;
  }

  // The `q` variable of the one bulkOperationRunQuery request sent.
  std::string sent_bulk_query() {
    // Counts all GraphQL requests recorded so far, so a test must call this before it sends
    // anything else, or clear the requests between launches.
    auto sent = fake.graphql_requests();
    EXPECT_EQ(sent.size(), 1u);
    // EXPECT_EQ lets the function continue after a failure, so the empty list has to be caught
    // before its first element is read.
    if (sent.empty()) return {};
    EXPECT_EQ(sent[0].document, commands::bulk::kRunQueryMutation);
    return sent[0].variables.at("q").get<std::string>();
  }

  FakeAdmin fake;
  std::shared_ptr<velmorada::testing::TestApp> app = std::make_shared<velmorada::testing::TestApp>();
};

}  // namespace

TEST(BulkRequests, TextsHaveTheirFixedLengths) {
  // The lengths catch any change to these request texts, including one in spacing, without
  // repeating the texts here.
  EXPECT_EQ(commands::bulk::kListQuery.size(), 319u);
  EXPECT_EQ(commands::bulk::kCancelMutation.size(), 356u);
  EXPECT_EQ(commands::bulk::kQueryReadBack.size(), 99u);
  // The launch mutation with grouped output asked for (", groupObjects: true" added to the 180).
  EXPECT_EQ(commands::bulk::kRunQueryMutation,
            "mutation BulkRun($q: String!) { bulkOperationRunQuery(query: $q, groupObjects: true) { bulkOperation { id "
            "status errorCode createdAt completedAt objectCount type url } userErrors { field message } } }");
  EXPECT_EQ(commands::bulk::kRunQueryMutation.size(), 200u);
}

TEST_F(BulkCommands, ListingKeepsEdgeOrderAndReadsJobLines) {
  // The stored query starts with a job line whose short keys the listing turns into its "meta"
  // object: k becomes kind, c becomes columns and h becomes includeRowHash.
  Json meta_node = node(
      "gid://shopify/BulkOperation/3", "COMPLETED",
      {{"objectCount", "12"},
       {"url", "https://storage.test/r.jsonl?X-Goog-Signature=abc"},
       {"query",
        "# @meta: {\"k\":\"products_export\",\"c\":[\"handle\"],\"h\":true}\n{ products { edges { node { id } } } }"}});
  // Five edges give three rows. The edge without a "node" member and the one that is a plain
  // string are skipped, while a null node is kept and listed with default values.
  fake.on_data("bulkOperations", {{"bulkOperations",
                                   {{"edges", Json::array({{{"node", meta_node}},
                                                           {{"cursor", "x"}},
                                                           {{"node", nullptr}},
                                                           {{"node", node("gid://shopify/BulkOperation/1", "RUNNING")}},
                                                           "not an edge"})}}}});
  auto r = run("get_bulk_operations", args());
  ASSERT_TRUE(r.ok) << r.json;
  // The whole text is compared, so the order of members matters too. The number in the name comes
  // from the end of the id, which leaves "Bulk Operation #" for the null node. That row shows a
  // dash as its count, whereas the running operation with objectCount "0" shows "0 objects".
  // "meta" is left out where no job line was found.
  EXPECT_EQ(
      r.value().dump(),
      R"([{"id":"gid://shopify/BulkOperation/3","type":"Export","name":"Bulk Operation #3","status":"Completed","count":"12 objects","createdAt":"2026-07-01T10:00:00Z","resultUrl":"https://storage.test/r.jsonl?X-Goog-Signature=abc","meta":{"kind":"products_export","columns":["handle"],"includeRowHash":true}},)"
      R"({"id":"","type":"Export","name":"Bulk Operation #","status":"Completed","count":"—","createdAt":"","resultUrl":null},)"
      R"({"id":"gid://shopify/BulkOperation/1","type":"Export","name":"Bulk Operation #1","status":"Running","count":"0 objects","createdAt":"2026-07-01T10:00:00Z","resultUrl":null}])");

  auto sent = fake.graphql_requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].document, commands::bulk::kListQuery);
  // The listing takes no parameters, so the request must leave out its variables altogether.
  EXPECT_FALSE(sent[0].has_variables);
  EXPECT_EQ(
      LogCapture::instance().matching({"velmorada_lib::commands::bulk", "fetched bulk operations", "count=3"}).size(),
      1u);
  // The signed link's query string never reaches the log, nor does the token.
  EXPECT_EQ(LogCapture::instance().all_text().find("X-Goog-Signature=abc"), std::string::npos);
  EXPECT_EQ(LogCapture::instance().all_text().find(kToken), std::string::npos);
}

TEST_F(BulkCommands, ListingAnswersAndFailures) {
  struct Case {
    const char* name;
    FakeReply reply;
    bool ok;
    std::string result;  // JSON text, or the error text
  };
  // An empty edges array is a valid answer with no operations. Null, a missing member and edges of
  // the wrong type all mean that there is no list to read, and they share one error text.
  const std::vector<Case> cases = {
      {"no operations", FakeReply::data({{"bulkOperations", {{"edges", Json::array()}}}}), true, "[]"},
      {"bulkOperations null", FakeReply::data({{"bulkOperations", nullptr}}), false, "No bulk operations found"},
      {"bulkOperations missing", FakeReply::data(Json::object()), false, "No bulk operations found"},
      {"edges an object", FakeReply::data({{"bulkOperations", {{"edges", Json::object()}}}}), false,
       "No bulk operations found"},
      {"GraphQL errors", FakeReply::errors({"Throttled"}), false, "Shopify GraphQL error: Throttled"},
      {"HTTP 500", FakeReply::text("oops", 500), false, "Shopify API error: HTTP 500 Internal Server Error"},
  };
  for (const auto& c : cases) {
    // The reply is copied into the handler, which therefore does not depend on the loop's case.
    // Registering for the same field again makes the next case's reply the one that is served.
    fake.on("bulkOperations", [reply = c.reply](const auto&) { return reply; });
    auto r = run("get_bulk_operations", args());
    EXPECT_EQ(r.ok, c.ok) << c.name;
    // Only the side that matches the expected outcome is evaluated, so one column of the table can
    // hold either the result's JSON or the error text.
    EXPECT_EQ(c.ok ? r.value().dump() : r.error(), c.result) << c.name;
  }
  // The log gathers lines across the loop. Three cases lack a usable edges array: null, missing,
  // and an object in its place. The GraphQL and HTTP failures end earlier and do not add this
  // line.
  EXPECT_EQ(LogCapture::instance().matching({"ERROR", "missing bulkOperations.edges in response"}).size(), 3u);
}

TEST_F(BulkCommands, BlankDomainSendsNothing) {
  struct Case {
    const char* command;
    Json extra;
  };
  // Each command gets its full set of other arguments, so the blank domain is the only reason left
  // for it to fail.
  for (const auto& c : std::vector<Case>{
           {"get_bulk_operations", Json::object()},
           {"cancel_bulk_operation", {{"opId", "gid://shopify/BulkOperation/1"}}},
           {"start_bulk_export",
            {{"shopifyQuery", "{ products { edges { node { id } } } }"},
             {"columns", {"handle"}},
             {"includeVariants", false},
             {"includeRowHash", false}}},
           {"start_bulk_collection_export",
            {{"includeRowHash", false}, {"columns", Json::array()}, {"collectionType", "both"}, {"filterQuery", ""}}},
       }) {
    Json a = args(c.extra);
    // Three spaces rather than an empty text, which shows that the domain is judged without its
    // blanks.
    a["domain"] = "   ";
    auto r = run(c.command, a);
    EXPECT_FALSE(r.ok) << c.command;
    EXPECT_EQ(r.error(), "Store domain cannot be empty.") << c.command;
  }
  EXPECT_TRUE(fake.requests().empty());
  // The launch message must not appear either: the domain is checked before the export announces
  // that it is submitting.
  EXPECT_TRUE(LogCapture::instance().matching({"submitting collections bulkOperationRunQuery"}).empty());
}

TEST_F(BulkCommands, CancelSendsTheIdAndAnswersTheOperation) {
  // The answer carries a url and the count "0", but the expected row has a null resultUrl and a
  // dash. A cancelled operation is not offered for download, even when the API names a link.
  fake.on_data(
      "bulkOperationCancel",
      {{"bulkOperationCancel",
        {{"bulkOperation", node("gid://shopify/BulkOperation/9", "CANCELING", {{"url", "https://storage.test/p"}})},
         {"userErrors", Json::array()}}}});
  auto r = run("cancel_bulk_operation", args({{"opId", "gid://shopify/BulkOperation/9"}}));
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(
      r.value().dump(),
      R"({"id":"gid://shopify/BulkOperation/9","type":"Export","name":"Bulk Operation #9","status":"Cancelled","count":"—","createdAt":"2026-07-01T10:00:00Z","resultUrl":null})");
  auto sent = fake.graphql_requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].document, commands::bulk::kCancelMutation);
  // The id travels unchanged as a variable and is not written into the mutation text.
  EXPECT_EQ(sent[0].variables.dump(), R"({"id":"gid://shopify/BulkOperation/9"})");
  EXPECT_EQ(LogCapture::instance().matching({"INFO", "bulk operation cancelled", "status=\"Cancelled\""}).size(), 1u);
}

TEST_F(BulkCommands, CancelFailures) {
  struct Case {
    const char* name;
    // Kept as JSON text so that a case can tell a missing member from a null one at a glance.
    const char* data;
    std::string error;
  };
  // User errors are looked at before the operation, so the case that has both is still a
  // rejection. Messages are joined with "; ", and entries whose message is missing or null add
  // nothing; if none is left, the text ends after "Cancel rejected: ".
  const std::vector<Case> cases = {
      {"no payload", "{}", "Unexpected response from bulkOperationCancel"},
      {"one user error",
       R"({"bulkOperationCancel":{"bulkOperation":{"id":"x/9","status":"CANCELING"},"userErrors":[{"field":["id"],"message":"Not running"}]}})",
       "Cancel rejected: Not running"},
      {"two user errors", R"({"bulkOperationCancel":{"userErrors":[{"message":"A"},{"field":null,"message":"B"}]}})",
       "Cancel rejected: A; B"},
      {"user errors without messages",
       R"({"bulkOperationCancel":{"bulkOperation":{"id":"x/9"},"userErrors":[{"field":["id"]},{"message":null}]}})",
       "Cancel rejected: "},
      {"no operation member", R"({"bulkOperationCancel":{"userErrors":[]}})",
       "Cancel succeeded but no operation returned"},
      // A null operation would otherwise come back as a "Completed" job without an id.
      {"null operation", R"({"bulkOperationCancel":{"bulkOperation":null,"userErrors":[]}})",
       "Cancel succeeded but no operation returned"},
  };
  for (const auto& c : cases) {
    fake.on_data("bulkOperationCancel", Json::parse(c.data));
    auto r = run("cancel_bulk_operation", args({{"opId", "gid://shopify/BulkOperation/9"}}));
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
  }
  EXPECT_EQ(
      LogCapture::instance().matching({"WARN", "bulkOperationCancel returned userErrors", "error=\"A; B\""}).size(),
      1u);
}

TEST_F(BulkCommands, QueryReadBack) {
  // `text` without a value stands for a successful lookup that found no stored query, which
  // differs from a failed lookup.
  struct Case {
    const char* name;
    Json data;
    std::optional<std::string> text;
  };
  // The two spaces at the end are deliberate: the lookup must return the stored text exactly,
  // without trimming it.
  const std::string stored = "# @meta: {\"k\":\"products_export\"}\n{ products { edges { node { id } } } }  ";
  const std::vector<Case> cases = {
      {"stored text", {{"node", {{"id", "gid://shopify/BulkOperation/5"}, {"query", stored}}}}, stored},
      {"no object under that id", {{"node", nullptr}}, std::nullopt},
      {"object of another kind", {{"node", Json::object()}}, std::nullopt},
      {"empty stored text", {{"node", {{"id", "gid://shopify/BulkOperation/5"}, {"query", ""}}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    fake.on_data("node", c.data);
    auto r = commands::bulk::fetch_bulk_operation_query("test-shop", kToken, "gid://shopify/BulkOperation/5");
    // The outer value says that the request worked. It must hold before the inner optional is
    // compared, and the error is read only when the assertion fails.
    ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error().display();
    EXPECT_EQ(*r, c.text) << c.name;
  }
  // An answer without any "node" member is an error, unlike the null node above, which is a valid
  // reply for an unknown id.
  fake.on_data("node", Json::object());
  auto missing = commands::bulk::fetch_bulk_operation_query("test-shop", kToken, "gid://shopify/BulkOperation/5");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(), "Bulk operation not found");

  auto sent = fake.graphql_requests();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].document, commands::bulk::kQueryReadBack);
  EXPECT_EQ(sent[0].variables.dump(), R"({"id":"gid://shopify/BulkOperation/5"})");
}

TEST_F(BulkCommands, ProductExportCarriesItsJobLineAndReadsBack) {
  const Json op = node("gid://shopify/BulkOperation/77", "CREATED");
  fake.on_data("bulkOperationRunQuery", run_query_data(op));
  // Blanks at both ends show how the text is treated: those before the opening brace are dropped
  // so that the query starts right below the job line, and those after the closing brace are sent
  // as they are.
  const std::string query = "\n\n  { products { edges { node { id handle title } } } }  \n";
  auto r = run("start_bulk_export", args({{"shopifyQuery", query},
                                          {"columns", {"handle", "title"}},
                                          {"includeVariants", true},
                                          {"includeRowHash", false}}));
  ASSERT_TRUE(r.ok) << r.json;
  // The launch answer does not carry the stored text, so no job description yet.
  EXPECT_EQ(
      r.value().dump(),
      R"({"id":"gid://shopify/BulkOperation/77","type":"Export","name":"Bulk Operation #77","status":"Created","count":"—","createdAt":"2026-07-01T10:00:00Z","resultUrl":null})");
  // Read before the listing and the lookup further down, because the helper accepts exactly one
  // recorded request.
  const std::string q = sent_bulk_query();
  // With variants the export records "variantsCount" too: the import needs it to replace a
  // product's variant list safely.
  EXPECT_EQ(q,
            "# @meta: {\"k\":\"products_export\",\"c\":[\"handle\",\"title\",\"variantsCount\"],\"v\":true}\n"
            "{ products { edges { node { id handle title } } } }  \n");
  auto& log = LogCapture::instance();
  EXPECT_EQ(log.matching({"INFO", "velmorada_lib::commands::export", "submitting bulkOperationRunQuery"}).size(), 1u);
  EXPECT_EQ(log.matching({"INFO", "bulk export queued", "id=\"gid://shopify/BulkOperation/77\"", "status=\"Created\""})
                .size(),
            1u);
  EXPECT_EQ(log.all_text().find(kToken), std::string::npos);

  // The platform keeps the text; the listing and the download's read-back find the job there.
  Json stored = op;
  // The fake now returns the very text that the launch sent, so the steps below test that the
  // writer and the reader of the job line agree.
  stored["query"] = q;
  fake.on_data("bulkOperations", {{"bulkOperations", {{"edges", {{{"node", stored}}}}}}});
  auto listed = run("get_bulk_operations", args());
  ASSERT_TRUE(listed.ok) << listed.json;
  // "includeRowHash" is absent rather than false, because the job line has no "h" when row hashes
  // were not requested.
  EXPECT_EQ(listed.value()[0]["meta"].dump(),
            R"({"kind":"products_export","columns":["handle","title","variantsCount"],"includeVariants":true})");
  fake.on_data("node", {{"node", stored}});
  auto back = commands::bulk::fetch_bulk_operation_query("test-shop", kToken, "gid://shopify/BulkOperation/77");
  // Both levels are needed before the double dereference below: the lookup succeeded, and it found
  // a stored text.
  ASSERT_TRUE(back.has_value() && back->has_value());
  auto meta = records::job_meta::extract(**back);
  ASSERT_TRUE(meta.has_value());
  EXPECT_EQ(meta->columns, (std::vector<std::string>{"handle", "title", "variantsCount"}));
  EXPECT_TRUE(meta->include_variants);
  // A flag left out of the job line reads back as false.
  EXPECT_FALSE(meta->include_row_hash);
}

TEST_F(BulkCommands, ProductExportJobLineFlags) {
  struct Case {
    std::vector<std::string> columns;
    bool variants;
    bool hash;
    std::string line;
  };
  fake.on_data("bulkOperationRunQuery", run_query_data(node("gid://shopify/BulkOperation/1", "CREATED")));
  // Empty columns and false flags are left out of the line, so the first case holds only the kind.
  // In the third case "é" stays as it is while the quotation mark is escaped, and "variantsCount"
  // is appended after the chosen columns.
  for (const auto& c :
       std::vector<Case>{{{}, false, false, R"(# @meta: {"k":"products_export"})"},
                         {{"handle"}, false, true, R"(# @meta: {"k":"products_export","c":["handle"],"h":true})"},
                         {{"a b", "é\"q"},
                          true,
                          true,
                          R"(# @meta: {"k":"products_export","c":["a b","é\"q","variantsCount"],"v":true,"h":true})"},
                         // Chosen already: recorded where it was chosen, once.
                         {{"variantsCount", "sku"},
                          true,
                          false,
                          R"(# @meta: {"k":"products_export","c":["variantsCount","sku"],"v":true})"}}) {
    // Each pass launches another export, so without this the second one would find two recorded
    // requests and fail the helper's count.
    fake.clear_requests();
    auto r = run("start_bulk_export", args({{"shopifyQuery", "{ products { edges { node { id } } } }"},
                                            {"columns", c.columns},
                                            {"includeVariants", c.variants},
                                            {"includeRowHash", c.hash}}));
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(sent_bulk_query(), c.line + "\n{ products { edges { node { id } } } }");
  }
}

TEST_F(BulkCommands, ExportLaunchFailures) {
  // Two error columns, because the commands introduce a rejection with different words; for the
  // other failures both give the same text.
  struct Case {
    const char* name;
    FakeReply reply;
    std::string product_error;
    std::string collection_error;
  };
  const Json op = node("gid://shopify/BulkOperation/1", "CREATED");
  // The cases fix which failure wins. Top-level errors come before any complaint about the
  // payload, a payload of the wrong shape is a parse failure, user errors come before the
  // operation, and only then is a missing operation reported. An empty "userErrors" list is fine,
  // but leaving the member out is not. A single empty message still counts as a rejection.
  const std::vector<Case> cases = {
      {"user errors win over an operation",
       FakeReply::data(run_query_data(op, {{{"field", {"query"}}, {"message", "A"}}, {{"message", "B"}}})),
       "Bulk export rejected: A; B", "Collection export rejected: A; B"},
      {"one empty message", FakeReply::data(run_query_data(op, {{{"message", ""}}})),
       "Bulk export rejected: ", "Collection export rejected: "},
      {"null operation", FakeReply::data(run_query_data(nullptr)), "bulkOperationRunQuery returned no bulkOperation",
       "bulkOperationRunQuery returned no bulkOperation"},
      {"absent operation", FakeReply::data({{"bulkOperationRunQuery", {{"userErrors", Json::array()}}}}),
       "bulkOperationRunQuery returned no bulkOperation", "bulkOperationRunQuery returned no bulkOperation"},
      {"user errors missing", FakeReply::data({{"bulkOperationRunQuery", {{"bulkOperation", op}}}}),
       "Failed to parse GraphQL response: missing field `userErrors`",
       "Failed to parse GraphQL response: missing field `userErrors`"},
      {"payload of the wrong type", FakeReply::data({{"bulkOperationRunQuery", "x"}}),
       "Failed to parse GraphQL response: invalid type: string \"x\", expected struct RunBulkResult",
       "Failed to parse GraphQL response: invalid type: string \"x\", expected struct RunBulkResult"},
      {"user error without message", FakeReply::data(run_query_data(op, {{{"field", {"query"}}}})),
       "Failed to parse GraphQL response: missing field `message`",
       "Failed to parse GraphQL response: missing field `message`"},
      // The platform's own complaint is what the user needs, not that the payload it left out is missing.
      {"errors beside a null payload",
       FakeReply::errors({"Query is too large (65536 bytes; maximum is 65535 bytes)"},
                         {{"bulkOperationRunQuery", nullptr}}),
       "Shopify GraphQL error: Query is too large (65536 bytes; maximum is 65535 bytes)",
       "Shopify GraphQL error: Query is too large (65536 bytes; maximum is 65535 bytes)"},
      {"errors with an empty data object", FakeReply::errors({"Internal error", "Try again"}, Json::object()),
       "Shopify GraphQL error: Internal error, Try again", "Shopify GraphQL error: Internal error, Try again"},
      {"errors without data", FakeReply::errors({"Access denied for bulkOperationRunQuery field."}),
       "Shopify GraphQL error: Access denied for bulkOperationRunQuery field.",
       "Shopify GraphQL error: Access denied for bulkOperationRunQuery field."},
      {"no data", FakeReply::json({{"data", nullptr}}), "No data returned in GraphQL response",
       "No data returned in GraphQL response"},
  };
  for (const auto& c : cases) {
    // One registered reply serves both launches below, so the two commands are compared on
    // identical answers.
    fake.on("bulkOperationRunQuery", [reply = c.reply](const auto&) { return reply; });
    auto product = run("start_bulk_export", args({{"shopifyQuery", "{ products { edges { node { id } } } }"},
                                                  {"columns", {"handle"}},
                                                  {"includeVariants", false},
                                                  {"includeRowHash", false}}));
    EXPECT_FALSE(product.ok) << c.name;
    EXPECT_EQ(product.error(), c.product_error) << c.name;
    auto collection = run(
        "start_bulk_collection_export",
        args({{"includeRowHash", false}, {"columns", Json::array()}, {"collectionType", "both"}, {"filterQuery", ""}}));
    EXPECT_FALSE(collection.ok) << c.name;
    EXPECT_EQ(collection.error(), c.collection_error) << c.name;
  }
  auto& log = LogCapture::instance();
  // Just one case has the messages A and B, so each command logs that rejection once during the
  // whole loop.
  EXPECT_EQ(log.matching({"ERROR", "bulk export rejected by Shopify", "error=\"A; B\""}).size(), 1u);
  EXPECT_EQ(log.matching({"ERROR", "collection bulk export rejected", "error=\"A; B\""}).size(), 1u);
}

TEST_F(BulkCommands, CollectionExportBuildsItsQueryAndJobLine) {
  fake.on_data("bulkOperationRunQuery", run_query_data(node("gid://shopify/BulkOperation/40", "CREATED")));
  auto r = run("start_bulk_collection_export", args({{"includeRowHash", true},
                                                     {"columns", {"title", "metafields.custom.season"}},
                                                     {"collectionType", "smart"},
                                                     {"filterQuery", " title:Summer* "}}));
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.value()["status"], "Created");
  EXPECT_FALSE(r.value().contains("meta"));
  // The job line lists the chosen columns followed by the four that an export needs, "products"
  // among them, although the query for smart collections does not select products.
  EXPECT_EQ(
      sent_bulk_query(),
      "# @meta: {\"k\":\"collections_export\",\"rt\":\"COLLECTION\",\"c\":[\"title\",\"metafields.custom.season\","
      "\"handle\",\"type\",\"rules\",\"products\"],\"h\":true}\n"
      "{ collections(query: \"collection_type:smart AND title:Summer*\") { edges { node { id handle title ruleSet "
      "{ appliedDisjunctively rules { column relation condition conditionObject { ... on "
      "CollectionRuleMetafieldCondition { metafieldDefinition { namespace key } } } } } mf_custom_season: "
      "metafield(namespace: \"custom\", key: \"season\") { value type } } } } }");
  auto& log = LogCapture::instance();
  EXPECT_EQ(
      log.matching({"INFO", "velmorada_lib::commands::collections", "submitting collections bulkOperationRunQuery"})
          .size(),
      1u);
  EXPECT_EQ(
      log.matching({"collection bulk export queued", "id=\"gid://shopify/BulkOperation/40\"", "status=\"Created\""})
          .size(),
      1u);
  // These values describe the arguments as they were received: two columns before the required
  // ones are added, and a filter length of 15, which is the 13 characters of "title:Summer*" plus
  // the blank on either side.
  EXPECT_FALSE(
      log.matching({"start_bulk_collection_export{", "cols=2", "filter_len=15", "collection_type=\"smart\""}).empty());
}

TEST_F(BulkCommands, CollectionExportWithoutRowHashOrChoices) {
  fake.on_data("bulkOperationRunQuery", run_query_data(node("gid://shopify/BulkOperation/41", "CREATED")));
  auto r = run("start_bulk_collection_export", args({{"includeRowHash", false},
                                                     {"columns", {"metafields.custom.a-b", "metafields.custom.a_b"}},
                                                     {"collectionType", "custom"},
                                                     {"filterQuery", ""}}));
  ASSERT_TRUE(r.ok) << r.json;
  const std::string q = sent_bulk_query();
  // Everything before the first line break is the job line. It has no "h" here, and it keeps both
  // metafield columns under their original names, although their aliases in the query would
  // coincide.
  EXPECT_EQ(
      q.substr(0, q.find('\n')),
      R"(# @meta: {"k":"collections_export","rt":"COLLECTION","c":["metafields.custom.a-b","metafields.custom.a_b","handle","type","rules","products"]})");
  EXPECT_NE(q.find(" mf_custom_a_b: metafield(namespace: \"custom\", key: \"a-b\")"), std::string::npos);
  EXPECT_NE(q.find(" mf_custom_a_b_R2: metafield(namespace: \"custom\", key: \"a_b\")"), std::string::npos);
  // With an empty filter the kind condition stands alone, with no AND after it.
  EXPECT_NE(q.find("{ collections(query: \"collection_type:custom\") {"), std::string::npos);
}
