// The collection import plan, one small CSV per behaviour, each compared with its whole expected
// plan through the real dispatcher.
#include <gtest/gtest.h>

#include "plan_fixture.hpp"

namespace {

using namespace plan_fixture;

const std::vector<std::string> kRefKeys = {"collectionMetafieldDefs", "productDefs", "variantDefs", "metaobjectLabels",
                                           "productHandles"};

const std::vector<PartSpec> kParts = {
    {"create",
     "mutation BulkCollectionCreate($input: CollectionInput!) { collectionCreate(input: $input) { collection { id } "
     "userErrors { field message } } }"},
    {"update",
     "mutation BulkCollectionUpdate($input: CollectionInput!) { collectionUpdate(input: $input) { collection { id } "
     "userErrors { field message } } }"},
    {"delete",
     "mutation BulkCollectionDelete($input: CollectionDeleteInput!) { collectionDelete(input: $input) { "
     "deletedCollectionId userErrors { field message } } }"},
};
const std::vector<std::string> kCounts = {"createCount", "updateCount", "deleteCount", "skippedRows",
                                          "skippedUnchangedRows"};
const std::vector<std::string> kLists = {"unknownMetafields", "coercionErrors", "guardWarnings",
                                         "actedRowIndices",   "membership",     "notices"};

class CollectionPlanFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(CollectionPlanFixture, PlanMatches) {
  Case c = load_case("collections", GetParam());
  Json args = arguments(c, kRefKeys);
  // The store's membership is read only when the file has existing custom collections to compare.
  if (c.refs.contains("collectionMembers")) args["collectionMembers"] = c.refs["collectionMembers"];
  Json plan = run_command("build_collection_import_plan", args);
  expect_plan(plan, c.expect, kParts, kCounts, kLists);
  // The same arguments give the same plan, byte for byte.
  auto again =
      velmorada::testing::invoke("build_collection_import_plan", args, std::make_shared<velmorada::testing::TestApp>());
  EXPECT_EQ(again.json, plan.dump());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CollectionPlanFixture, ::testing::ValuesIn(case_names("collections")),
                         [](const auto& instance) { return instance.param; });

}  // namespace

namespace {

using namespace plan_fixture;

// collectionCreate takes at most 250 products: a new collection is created with the first 250 and
// the rest are added to it afterwards, found by its handle; without a handle it cannot be found.
TEST(CollectionPlanLimits, CreateTakesTheFirst250AndTheRestFollow) {
  std::string members;
  for (int i = 1; i <= 300; ++i)
    members += (i > 1 ? "," : "") + std::string("gid://shopify/Product/") + std::to_string(i);
  Json args = {{"headers", {"handle", "title", "type", "products", "TYPE", "id", "COMMAND"}},
               {"rows",
                {{"big", "Big", "CUSTOM", members, "COLLECTION", "", "CREATE"},
                 {"", "Nameless", "CUSTOM", members, "COLLECTION", "", "CREATE"}}},
               {"collectionMetafieldDefs", Json::array()},
               {"productDefs", Json::array()},
               {"variantDefs", Json::array()},
               {"metaobjectLabels", Json::array()},
               {"productHandles", Json::array()}};
  Json plan = run_command("build_collection_import_plan", args);
  EXPECT_EQ(plan["createCount"], 1);
  auto lines = lines_of(plan["create"]["jsonl"]);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]["input"]["products"].size(), 250u);
  EXPECT_EQ(lines[0]["input"]["products"][249], "gid://shopify/Product/250");
  ASSERT_EQ(plan["membership"].size(), 1u);
  EXPECT_EQ(plan["membership"][0]["handle"], "big");
  EXPECT_TRUE(plan["membership"][0]["id"].is_null());
  ASSERT_EQ(plan["membership"][0]["add"].size(), 50u);
  EXPECT_EQ(plan["membership"][0]["add"][0], "gid://shopify/Product/251");
  EXPECT_EQ(plan["membership"][0]["remove"], Json::array());
  EXPECT_EQ(plan["coercionErrors"],
            Json::array({"collection \"\": 300 products are more than collectionCreate takes (250); the rest are added "
                         "after it is created, which needs its `handle` — fill in the handle; collection skipped"}));
}

}  // namespace
