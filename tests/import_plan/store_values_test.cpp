// The empty cells that keep the store's value: the lookup of which columns hold a value in the
// store (against the fake Admin API, in the platform's answer shapes), then the plans built with
// its answer, which name those cells instead of letting them look applied.
#include <gtest/gtest.h>

#include "fake/fake_admin.hpp"
#include "import_plan/arg_readers.hpp"
#include "plan_fixture.hpp"
#include "support/invoke.hpp"
#include "support/test_app.hpp"

namespace {

using namespace plan_fixture;
using velmorada::testing::FakeAdmin;
using velmorada::testing::FakeReply;
using velmorada::testing::RecordedRequest;

Json metafields(Json nodes) { return {{"nodes", std::move(nodes)}}; }

// The one variant of the product with this gid.
std::string variant_of(const std::string& product) {
  return "gid://shopify/ProductVariant/" + product.substr(product.rfind('/') + 1) + "1";
}

// A product as `nodes(ids:)` answers it for the lookup's selection.
Json product_node(const std::string& id) {
  return {{"id", id},
          {"title", "Shirt"},
          {"handle", "shirt"},
          {"vendor", ""},
          {"productType", "Tops"},
          {"status", "ACTIVE"},
          {"tags", Json::array({"summer", "sale"})},
          {"descriptionHtml", ""},
          {"category", nullptr},
          {"metafields", metafields(Json::array({{{"namespace", "custom"}, {"key", "care"}, {"value", "Wash cold"}}}))},
          {"variants",
           {{"nodes", Json::array({{{"id", variant_of(id)},
                                    {"sku", "S-1"},
                                    {"barcode", nullptr},
                                    {"price", "20.00"},
                                    {"compareAtPrice", "25.00"},
                                    {"taxable", true},
                                    {"inventoryItem",
                                     {{"tracked", true},
                                      {"unitCost", nullptr},
                                      {"measurement", {{"weight", {{"value", 0.2}, {"unit", "KILOGRAMS"}}}}}}},
                                    {"metafields", metafields(Json::array())}}})}}}};
}

Json collection_node(const std::string& id) {
  return {{"id", id},
          {"title", "Summer"},
          {"handle", "summer"},
          {"descriptionHtml", "<p>Sun</p>"},
          {"sortOrder", "MANUAL"},
          {"templateSuffix", nullptr},
          {"image", nullptr},
          {"seo", {{"title", "Summer picks"}, {"description", nullptr}}},
          {"metafields", metafields(Json::array())}};
}

// Answers each id asked for: products and collections by their gid, null for an id of "404".
FakeReply nodes_reply(const RecordedRequest& r) {
  Json nodes = Json::array();
  for (const auto& id : r.variables["ids"]) {
    std::string gid = id.get<std::string>();
    if (gid.ends_with("/404")) nodes.push_back(nullptr);
    else if (gid.starts_with("gid://shopify/Product/")) nodes.push_back(product_node(gid));
    else nodes.push_back(collection_node(gid));
  }
  return FakeReply::data({{"nodes", nodes}});
}

Json lookup(const Json& gids) {
  return run_command("resolve_filled_columns", {{"domain", "test-shop"}, {"token", "shpat_x"}, {"ownerGids", gids}});
}

TEST(FilledColumns, LookupNamesTheColumnsWithAStoreValueAndAsksInChunks) {
  FakeAdmin fake;
  fake.on("nodes", nodes_reply);
  Json gids = Json::array();
  for (int i = 1; i <= 5; ++i) gids.push_back("gid://shopify/Product/" + std::to_string(i));
  gids.push_back("gid://shopify/Product/404");
  gids.push_back("gid://shopify/Collection/7");
  gids.push_back("gid://shopify/ProductVariant/9");  // not a product or collection: not asked
  Json answer = lookup(gids);
  ASSERT_EQ(answer.size(), 11u);  // five products with one variant each, then the collection
  EXPECT_EQ(answer[0],
            (Json{{"ownerId", "gid://shopify/Product/1"},
                  {"columns", {"title", "handle", "productType", "status", "tags", "metafields.custom.care"}}}));
  EXPECT_EQ(
      answer[1],
      (Json{{"ownerId", "gid://shopify/ProductVariant/11"},
            {"columns", {"sku", "price", "compareAtPrice", "taxable", "inventoryTracked", "weight", "weightUnit"}}}));
  EXPECT_EQ(answer[10], (Json{{"ownerId", "gid://shopify/Collection/7"},
                              {"columns", {"title", "handle", "descriptionHtml", "sortOrder", "seoTitle"}}}));
  auto reqs = fake.graphql_requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].variables["ids"].size(), 4u);
  EXPECT_EQ(reqs[1].variables["ids"].size(), 2u);
  EXPECT_EQ(reqs[2].variables["ids"], Json::array({"gid://shopify/Collection/7"}));

  fake.on("nodes", [](const RecordedRequest&) { return FakeReply::errors({"Throttled"}); });
  auto failed = velmorada::testing::invoke(
      "resolve_filled_columns",
      {{"domain", "test-shop"}, {"token", "shpat_x"}, {"ownerGids", {"gid://shopify/Product/1"}}},
      std::make_shared<velmorada::testing::TestApp>());
  EXPECT_EQ(failed.error(),
            "Could not look up the store values of products 1 to 1 (of 1): Shopify GraphQL error: Throttled");
}

// The lookup read from its text and from its value answers alike: an owner given in several
// entries has the columns of all of them, an owner or a column not given has none, and so has an
// empty lookup or none at all.
TEST(FilledColumns, LookupAnswersForEveryEntryOfAnOwner) {
  namespace ip = velmorada::import_plan;
  Json entries = Json::array();
  for (int i = 0; i < 300; ++i)
    entries.push_back({{"ownerId", "gid://shopify/Product/" + std::to_string(i)}, {"columns", {"tags"}}});
  entries.push_back({{"ownerId", "gid://shopify/Product/7"}, {"columns", {"vendor", "title"}}});
  entries.push_back({{"ownerId", "gid://shopify/Product/7"}, {"columns", Json::array()}});
  const std::string text = entries.dump();
  auto from_text = ip::ReadFilledTable{}(std::string_view(text));
  auto from_value = ip::ReadFilledTable{}(entries);
  ASSERT_TRUE(from_text && from_value);
  for (const ip::FilledTable* table : {&*from_text, &*from_value}) {
    const ip::StoreFilled store(table);
    for (const char* column : {"tags", "vendor", "title"}) EXPECT_TRUE(store.filled("gid://shopify/Product/7", column));
    EXPECT_TRUE(store.filled("gid://shopify/Product/299", "tags"));
    EXPECT_FALSE(store.filled("gid://shopify/Product/299", "vendor"));
    EXPECT_FALSE(store.filled("gid://shopify/Product/300", "tags"));
  }
  auto empty = ip::ReadFilledTable{}(std::string_view("[]"));
  ASSERT_TRUE(empty);
  EXPECT_FALSE(ip::StoreFilled(&*empty).filled("gid://shopify/Product/1", "tags"));
  EXPECT_FALSE(ip::StoreFilled(nullptr).filled("gid://shopify/Product/1", "tags"));
}

TEST(FilledColumns, PlansNameTheEmptiedCellsThatKeepTheStoreValue) {
  FakeAdmin fake;
  fake.on("nodes", nodes_reply);
  const std::string p = "gid://shopify/Product/1";
  Json store = lookup({p, "gid://shopify/Collection/7"});

  // The user emptied the tags, the care metafield and the compare-at price, and edited the title;
  // the vendor and the barcode are empty in the store too.
  Json headers = {"title",
                  "vendor",
                  "tags",
                  "metafields.custom.care",
                  "sku",
                  "barcode",
                  "compareAtPrice",
                  "variantsCount",
                  "TYPE",
                  "ORDER",
                  "id",
                  "COMMAND"};
  Json rows =
      Json::array({Json::array({"Shirt", "", "", "", "", "", "", "1", "PRODUCT", "", p, ""}),
                   Json::array({"", "", "", "", "S-1", "", " ", "", "PRODUCT_VARIANT", "1", variant_of(p), ""})});
  Json args = {{"headers", headers},
               {"rows", rows},
               {"productMetafieldDefs", definitions(Json{{"custom.care", "single_line_text_field"}})},
               {"variantMetafieldDefs", Json::array()},
               {"metaobjectLabels", Json::array()},
               {"categoryLabels", Json::array()},
               {"variantProducts", Json::array()},
               {"storeFilled", store}};
  Json plan = run_command("build_import_plan", args);
  EXPECT_EQ(plan["upsertProductCount"], 1);
  EXPECT_EQ(plan["notices"], Json::array({"Empty cells keep the store's value: tags, metafields.custom.care of "
                                          "\"Shirt\"; compareAtPrice of \"Shirt\" variant 1"}));
  args.erase("storeFilled");
  EXPECT_EQ(run_command("build_import_plan", args)["notices"], Json::array()) << "nothing to say without the lookup";

  Json collection = {{"headers", {"handle", "title", "seoTitle", "templateSuffix", "TYPE", "id", "COMMAND"}},
                     {"rows", Json::array({Json::array({"summer", "Summer sale", "", "", "COLLECTION",
                                                        "gid://shopify/Collection/7", "UPDATE"})})},
                     {"collectionMetafieldDefs", Json::array()},
                     {"productDefs", Json::array()},
                     {"variantDefs", Json::array()},
                     {"metaobjectLabels", Json::array()},
                     {"productHandles", Json::array()},
                     {"storeFilled", store}};
  Json cplan = run_command("build_collection_import_plan", collection);
  EXPECT_EQ(cplan["updateCount"], 1);
  EXPECT_EQ(cplan["notices"], Json::array({"Empty cells keep the store's value: seoTitle of \"summer\""}));
}

}  // namespace
