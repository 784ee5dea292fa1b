// Export column reconstruction and the metafield aliases shared by the queries and the download.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "csv/export_columns.hpp"

using namespace velmorada;
using csv::ColumnSpec;
using csv::reconstruct_columns;

namespace {
using Paths = std::vector<csv::KeyPath>;
}  // namespace

TEST(MetafieldAlias, BaseRule) {
  struct Case {
    const char* ns;
    const char* key;
    const char* alias;
  };
  for (auto c : std::initializer_list<Case>{{"custom", "color", "mf_custom_color"},
                                            {"My-NS", "Key 1.b", "mf_my_ns_key_1_b"},
                                            {"custom", "größe", "mf_custom_gr__e"},
                                            {"ns", "İD", "mf_ns_i_d"},
                                            {"custom", "season", "mf_custom_season"},
                                            {"", "", "mf__"},
                                            {"a", "b.c", "mf_a_b_c"},
                                            {"CUSTOM", "ABC_9", "mf_custom_abc_9"}})
    EXPECT_EQ(csv::alias_from_metafield(c.ns, c.key), c.alias) << c.ns << "." << c.key;
}

TEST(MetafieldAlias, RepeatsOfOneBaseGetTheirOwnAlias) {
  csv::MetafieldAliases aliases;
  EXPECT_EQ(aliases.alias_for("custom", "a-b"), "mf_custom_a_b");
  EXPECT_EQ(aliases.alias_for("custom", "a_b"), "mf_custom_a_b_R2");
  EXPECT_EQ(aliases.alias_for("custom", "a.b"), "mf_custom_a_b_R3");
  // The same metafield again keeps the alias it was given.
  EXPECT_EQ(aliases.alias_for("custom", "a_b"), "mf_custom_a_b_R2");
  EXPECT_EQ(aliases.alias_for("custom", "a-b"), "mf_custom_a_b");
  // A metafield whose own base alias looks like a numbered one is not disturbed: numbered aliases
  // hold an upper-case letter, which no base alias does.
  EXPECT_EQ(aliases.alias_for("custom", "a_b_r2"), "mf_custom_a_b_r2");
  EXPECT_EQ(aliases.alias_for("Custom", "A-B"), "mf_custom_a_b_R4");
  EXPECT_EQ(aliases.alias_for("other", "x"), "mf_other_x");
}

TEST(ExportColumns, ReconstructsHeadersToPaths) {
  struct Case {
    const char* name;
    std::vector<std::string> headers;
    bool variants;
    std::vector<ColumnSpec> columns;
  };
  const Paths product_price{{"priceRangeV2", "minVariantPrice", "amount"}};
  const std::vector<Case> cases = {
      {"product only",
       {"handle", "title", "sku", "price"},
       false,
       {{"handle", {{"handle"}}}, {"title", {{"title"}}}, {"price", product_price}}},
      {"with variants",
       {"handle", "title", "sku", "price"},
       true,
       {{"handle", {{"handle"}}},
        {"title", {{"title"}}},
        {"sku", {{"__variant", "sku"}}},
        {"price", {{"__variant", "price"}, {"priceRangeV2", "minVariantPrice", "amount"}}}}},
      {"compare-at price in both tables",
       {"compareAtPrice"},
       true,
       {{"compareAtPrice",
         {{"__variant", "compareAtPrice"}, {"compareAtPriceRange", "minVariantCompareAtPrice", "amount"}}}}},
      {"nested product paths",
       {"variantsCount", "currency", "category", "tags"},
       false,
       {{"variantsCount", {{"variantsCount", "count"}}},
        {"currency", {{"priceRangeV2", "minVariantPrice", "currencyCode"}}},
        {"category", {{"category", "fullName"}}},
        {"tags", {{"tags"}}}}},
      // The description travels as HTML both ways: the import sends the cell back as descriptionHtml.
      {"description is the HTML", {"description"}, false, {{"description", {{"descriptionHtml"}}}}},
      {"variant-only headers without variants",
       {"sku", "barcode", "inventoryQuantity", "position", "taxable", "option1Name", "option3Value", "cost", "weight",
        "weightUnit", "inventoryTracked"},
       false,
       {}},
      {"variant table",
       {"option2Name", "option1Value", "cost", "weight", "weightUnit", "inventoryTracked"},
       true,
       {{"option2Name", {{"__variant", "_option2_name"}}},
        {"option1Value", {{"__variant", "_option1_value"}}},
        {"cost", {{"__variant", "inventoryItem", "unitCost", "amount"}}},
        {"weight", {{"__variant", "inventoryItem", "measurement", "weight", "value"}}},
        {"weightUnit", {{"__variant", "inventoryItem", "measurement", "weight", "unit"}}},
        {"inventoryTracked", {{"__variant", "_inventory_tracked"}}}}},
      {"image headers",
       {"image3Alt", "image01Src", "image0Src", "imageSrc", "image1src", "image1Srcx", "image4294967296Src",
        "image4294967295Alt"},
       false,
       {{"image3Alt", {{"_image3_alt"}}},
        {"image01Src", {{"_image1_src"}}},
        {"image4294967295Alt", {{"_image4294967295_alt"}}}}},
      {"product metafields",
       {"metafields.custom.material", "metafields.custom.a.b"},
       false,
       {{"metafields.custom.material", {{"mf_custom_material", "value"}}},
        {"metafields.custom.a.b", {{"mf_custom_a_b", "value"}}}}},
      {"variant metafield without variants",
       {"variantMetafields.custom.color"},
       false,
       {{"variantMetafields.custom.color", {{"__variant", "mf_custom_color", "value"}}}}},
      {"incomplete metafield headers",
       {"metafields.custom", "metafields..key", "metafields.custom.", "variantMetafields.", "variantMetafields.ns.",
        "metafields."},
       true,
       {}},
      {"other case and meta headers",
       {"Price", "SKU", "Title", "id", "HASH", "TYPE", "ORDER", "COMMAND", ""},
       true,
       {}},
      {"empty list", {}, true, {}},
      {"repeated header", {"title", "title"}, false, {{"title", {{"title"}}}, {"title", {{"title"}}}}},
      {"coinciding aliases get numbered in header order",
       {"metafields.custom.a-b", "metafields.custom.a_b", "metafields.custom.a-b", "variantMetafields.custom.a_b",
        "variantMetafields.custom.a-b"},
       true,
       {{"metafields.custom.a-b", {{"mf_custom_a_b", "value"}}},
        {"metafields.custom.a_b", {{"mf_custom_a_b_R2", "value"}}},
        {"metafields.custom.a-b", {{"mf_custom_a_b", "value"}}},
        // Variant metafields sit under the variant, a selection of their own: they number apart.
        {"variantMetafields.custom.a_b", {{"__variant", "mf_custom_a_b", "value"}}},
        {"variantMetafields.custom.a-b", {{"__variant", "mf_custom_a_b_R2", "value"}}}}},
      {"left-out metafield headers take no number",
       {"metafields.custom.", "metafields.custom.x-y", "metafields.custom.x_y"},
       false,
       {{"metafields.custom.x-y", {{"mf_custom_x_y", "value"}}},
        {"metafields.custom.x_y", {{"mf_custom_x_y_R2", "value"}}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(reconstruct_columns(c.headers, c.variants), c.columns) << c.name;
}

// The interface builds the products bulk query and its header list; the download sees only the
// headers. The shared fixture holds, per case, the headers the interface's builder produced and the
// key paths the download must read for them; the interface's own test holds its builder to the
// same cases, and the schema check holds the queries to the schema and to these paths.
TEST(ExportColumns, SharedColumnFixture) {
  std::ifstream in(std::string(VELMORADA_SOURCE_DIR) + "/tests/fixtures/export_columns/product_bulk_query.json");
  ASSERT_TRUE(in) << "fixture missing";
  std::stringstream text;
  text << in.rdbuf();
  auto fixture = nlohmann::json::parse(text.str());
  ASSERT_FALSE(fixture.at("cases").empty());
  for (const auto& c : fixture.at("cases")) {
    auto headers = c.at("headers").get<std::vector<std::string>>();
    std::vector<ColumnSpec> expected;
    for (const auto& entry : c.at("paths"))
      expected.push_back({entry.at(0).get<std::string>(), entry.at(1).get<Paths>()});
    EXPECT_EQ(reconstruct_columns(headers, c.at("includeVariants").get<bool>()), expected)
        << c.at("name").get<std::string>();
  }
}
