// The three metafield definition commands through the fake Admin API, with every page read.
#include <gtest/gtest.h>

#include "commands/metafields.hpp"
#include "lookups/lookup_support.hpp"

using namespace velmorada;
using namespace velmorada::testing;
using namespace velmorada::testing::lookups;

namespace {

// Compared character for character with what the commands send. The page size of 100 in it is the
// step that paged_store uses.
const std::string kDefsText =
    "query MetafieldDefs($owner: MetafieldOwnerType!, $cursor: String) { metafieldDefinitions(first: 100, "
    "ownerType: $owner, after: $cursor) { edges { node { id namespace key name description type { name } } } "
    "pageInfo { hasNextPage endCursor } } }";

// The description is Json so that a test can send text, an empty string or null. The category and
// ownerType keys are extras that the query does not ask for and the expected results do not
// contain.
Json definition(int n, const Json& description = "Shown on the product page",
                const std::string& type = "single_line_text_field") {
  Json node = {{"id", "gid://shopify/MetafieldDefinition/" + std::to_string(n)},
               {"namespace", "custom"},
               {"key", "field_" + std::to_string(n)},
               {"name", "Field " + std::to_string(n)},
               {"type", {{"name", type}, {"category", "TEXT"}}},
               {"ownerType", "PRODUCT"}};
  // The text ABSENT is a marker that leaves the key out altogether, which is a different answer
  // from a key holding null. Every other value, null included, is stored as given.
  if (!description.is_string() || description != "ABSENT") node["description"] = description;
  return {{"node", node}};
}

FakeReply defs_page(Json edges, bool has_next, const Json& cursor) {
  return FakeReply::data(
      {{"metafieldDefinitions",
        {{"edges", std::move(edges)}, {"pageInfo", {{"hasNextPage", has_next}, {"endCursor", cursor}}}}}});
}

// n definitions served 100 to a page, the cursor naming the next page's first index.
FakeReply paged_store(const RecordedRequest& r, int n) {
  // A null cursor means the first page; any other cursor is read back as a start index, so it has
  // to be a number written as text. With n = 250 the cursors null, 100 and 200 give pages of 100,
  // 100 and 50.
  int start = r.variables["cursor"].is_null() ? 0 : std::stoi(r.variables["cursor"].get<std::string>());
  Json edges = Json::array();
  for (int i = start; i < std::min(n, start + 100); ++i) edges.push_back(definition(i + 1));
  // The strict comparison makes a page that ends exactly at n the last one: with n = 100 the first
  // page already says there is no more, and no empty page follows.
  bool more = start + 100 < n;
  return defs_page(edges, more, more ? Json(std::to_string(start + 100)) : Json());
}

}  // namespace

TEST(MetafieldDefinitions, EachCommandSendsItsOwnerType) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"get_product_metafield_definitions", "PRODUCT"},
      {"get_variant_metafield_definitions", "PRODUCTVARIANT"},
      {"get_collection_metafield_definitions", "COLLECTION"},
  };
  for (const auto& [command, owner] : cases) {
    FakeAdmin fake;
    fake.on_sequence("metafieldDefinitions", {defs_page({definition(1)}, false, nullptr)});
    auto mark = LogCapture::get().mark();
    auto r = run(command, store_args());
    ASSERT_TRUE(r.ok) << command << r.error();
    auto reqs = fake.graphql_requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].document, kDefsText);
    // The first request sends the cursor as an explicit null instead of leaving the variable out.
    EXPECT_EQ(reqs[0].variables, Json({{"owner", owner}, {"cursor", nullptr}}));
    // Checks that the owner reaches the ownerType argument itself, not just the list of variables.
    EXPECT_EQ(reqs[0].root_arguments["ownerType"], owner);
    // The nested type object is flattened to its name, and the keys outside the six shown here are
    // gone.
    EXPECT_EQ(r.value(), Json::array({{{"id", "gid://shopify/MetafieldDefinition/1"},
                                       {"namespace", "custom"},
                                       {"key", "field_1"},
                                       {"name", "Field 1"},
                                       {"description", "Shown on the product page"},
                                       {"type", "single_line_text_field"}}}));
    EXPECT_EQ(LogCapture::get()
                  .matching(mark, {"fetched metafield definitions", "owner=\"" + owner + "\"", "count=1"})
                  .size(),
              1u);
  }
}

TEST(MetafieldDefinitions, ReadsEveryPageNotJustTheFirstHundred) {
  // The sizes sit on the page edges: nothing at all, exactly one full page, one definition over,
  // and a third page that is half full.
  for (int n : {0, 100, 101, 250}) {
    FakeAdmin fake;
    fake.on("metafieldDefinitions", [n](const RecordedRequest& r) { return paged_store(r, n); });
    auto mark = LogCapture::get().mark();
    auto r = run("get_product_metafield_definitions", store_args());
    ASSERT_TRUE(r.ok) << n << r.error();
    Json defs = r.value();
    ASSERT_EQ(defs.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) EXPECT_EQ(defs[i]["key"], "field_" + std::to_string(i + 1));
    auto reqs = fake.graphql_requests();
    // Adding 99 before dividing rounds up, so 101 needs 2 requests and 250 needs 3. For 0 the
    // division gives 0, but an empty list still costs one request, hence the max.
    ASSERT_EQ(reqs.size(), static_cast<std::size_t>(std::max(1, (n + 99) / 100))) << n;
    // Starts at 1 because the first request carries a null cursor.
    for (std::size_t i = 1; i < reqs.size(); ++i) EXPECT_EQ(reqs[i].variables["cursor"], std::to_string(i * 100));
    EXPECT_EQ(LogCapture::get().matching(mark, {"fetched metafield definitions", "count=" + std::to_string(n)}).size(),
              1u);
  }
}

TEST(MetafieldDefinitions, DescriptionsAndTextsAsSent) {
  FakeAdmin fake;
  // An empty namespace and a key with outer spaces and non-ASCII letters must come back unchanged:
  // no trimming and no skipping.
  Json odd = definition(4);
  odd["node"]["namespace"] = "";
  odd["node"]["key"] = " Größe ";
  fake.on_sequence(
      "metafieldDefinitions",
      {defs_page({definition(1, "ABSENT"), definition(2, nullptr), definition(3, ""), odd}, false, nullptr)});
  auto r = run("get_variant_metafield_definitions", store_args());
  ASSERT_TRUE(r.ok) << r.error();
  Json defs = r.value();
  // A missing description and a null one both come back as null, while an empty string stays an
  // empty string, so callers can still tell blank text from none.
  EXPECT_EQ(defs[0]["description"], nullptr);
  EXPECT_EQ(defs[1]["description"], nullptr);
  EXPECT_EQ(defs[2]["description"], "");
  EXPECT_EQ(defs[3]["namespace"], "");
  EXPECT_EQ(defs[3]["key"], " Größe ");
}

TEST(MetafieldDefinitions, OneMalformedDefinitionOrAFailedPageFailsTheWholeList) {
  Json no_type_name = definition(2);
  // The type object stays but loses its name, so the error is about the inner field; null_type
  // below removes the whole object and gives a different message.
  no_type_name["node"]["type"] = {{"category", "TEXT"}};
  Json null_type = definition(3);
  null_type["node"]["type"] = nullptr;
  Json null_name = definition(4);
  null_name["node"]["name"] = nullptr;
  struct Case {
    const char* label;
    std::vector<FakeReply> replies;
    const char* error;
  };
  // The error texts are matched as substrings. In the first and the throttled case a good
  // definition was already read, yet the command returns an error and not a shortened list. The
  // throttled case needs has_next set and a cursor on its first page, or the second request would
  // not be sent.
  const std::vector<Case> cases = {
      {"type without name", {defs_page({definition(1), no_type_name}, false, nullptr)}, "missing field `name`"},
      {"type null", {defs_page({null_type}, false, nullptr)}, "expected struct MetafieldType"},
      {"name null", {defs_page({null_name}, false, nullptr)}, "expected a string"},
      {"errors with a misshapen data",
       {FakeReply::errors({"boom"}, {{"metafieldDefinitions", nullptr}})},
       "Failed to parse GraphQL response"},
      {"errors without data", {FakeReply::errors({"boom"})}, "Shopify GraphQL error: boom"},
      {"second page throttled",
       {defs_page({definition(1)}, true, "c1"), throttled_reply()},
       "Shopify GraphQL error: Throttled"},
      {"forbidden", {FakeReply::json({{"errors", "Forbidden"}}, 403)}, "Forbidden (HTTP 403)"},
  };
  for (const auto& c : cases) {
    FakeAdmin fake;
    fake.on_sequence("metafieldDefinitions", c.replies);
    auto r = run("get_collection_metafield_definitions", store_args());
    ASSERT_FALSE(r.ok) << c.label;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.label << ": " << r.error();
  }
}

TEST(MetafieldDefinitions, ExtrasAreIgnoredAndAnEmptyErrorListIsNoError) {
  FakeAdmin fake;
  // The cursor is filled although hasNextPage is false, as a last page may well do, and the errors
  // key is present but empty. Neither may turn this answer into a failure.
  Json body = {{"data",
                {{"metafieldDefinitions",
                  {{"edges", {definition(1)}}, {"pageInfo", {{"hasNextPage", false}, {"endCursor", "x"}}}}}}},
               {"errors", Json::array()},
               {"extensions", {{"cost", {{"requestedQueryCost", 12}}}}}};
  fake.on_sequence("metafieldDefinitions", {FakeReply::json(body)});
  auto r = run("get_product_metafield_definitions", store_args());
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value().size(), 1u);
}

TEST(MetafieldDefinitions, EmptyStoreAddressSendsNothing) {
  FakeAdmin fake;
  auto args = store_args();
  // Spaces alone count as empty, and the check comes before any request, which the empty request
  // list below confirms.
  args["domain"] = "   ";
  EXPECT_EQ(run("get_product_metafield_definitions", args).error(), "Store domain cannot be empty.");
  EXPECT_TRUE(fake.graphql_requests().empty());
}
