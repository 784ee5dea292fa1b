// The product import plan, one small CSV per behaviour, each compared with its whole expected plan
// (every step's JSON lines and mutation, every count and message) through the real dispatcher.
#include <gtest/gtest.h>

#include "plan_fixture.hpp"

namespace {

using namespace plan_fixture;

const std::vector<std::string> kRefKeys = {"productMetafieldDefs", "variantMetafieldDefs", "metaobjectLabels",
                                           "categoryLabels", "variantProducts"};

const std::vector<PartSpec> kParts = {
    {"upsert",
     "mutation BulkProductSet($input: ProductSetInput!, $identifier: ProductSetIdentifiers) { productSet(input: $input, "
     "identifier: $identifier, synchronous: true) { product { id } userErrors { field message } } }"},
    {"delete",
     "mutation BulkProductDelete($input: ProductDeleteInput!) { productDelete(input: $input) { deletedProductId "
     "userErrors { field message } } }"},
    {"variantDelete",
     "mutation BulkVariantsDelete($productId: ID!, $variantsIds: [ID!]!) { productVariantsBulkDelete(productId: "
     "$productId, variantsIds: $variantsIds) { product { id } userErrors { field message } } }"},
    {"metafields",
     "mutation BulkMetafieldsSet($metafields: [MetafieldsSetInput!]!) { metafieldsSet(metafields: $metafields) { "
     "metafields { id namespace key } userErrors { field message } } }"},
};
const std::vector<std::string> kCounts = {"upsertProductCount", "deleteProductCount", "variantDeleteCount",
                                          "metafieldsCount",    "skippedRows",        "skippedUnchangedRows"};
const std::vector<std::string> kLists = {"unknownMetafields", "coercionErrors", "guardWarnings", "actedRowIndices"};

class ProductPlanFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(ProductPlanFixture, PlanMatches) {
  Case c = load_case("products", GetParam());
  Json plan = run_command("build_import_plan", arguments(c, kRefKeys));
  expect_plan(plan, c.expect, kParts, kCounts, kLists);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ProductPlanFixture, ::testing::ValuesIn(case_names("products")),
                         [](const auto& info) { return info.param; });

}  // namespace
