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
const std::vector<std::string> kLists = {"unknownMetafields", "coercionErrors", "guardWarnings", "actedRowIndices"};

class CollectionPlanFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(CollectionPlanFixture, PlanMatches) {
  Case c = load_case("collections", GetParam());
  Json args = arguments(c, kRefKeys);
  Json plan = run_command("build_collection_import_plan", args);
  expect_plan(plan, c.expect, kParts, kCounts, kLists);
  // The same arguments give the same plan, byte for byte.
  auto again = velmorada::testing::invoke("build_collection_import_plan", args,
                                          std::make_shared<velmorada::testing::TestApp>());
  EXPECT_EQ(again.json, plan.dump());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CollectionPlanFixture, ::testing::ValuesIn(case_names("collections")),
                         [](const auto& info) { return info.param; });

}  // namespace
