// An export read back unchanged plans nothing (every row hash matches); with one cell edited it
// plans exactly that row: files written here in the export layout with the export's row hash, and
// the files the download's own tests expect it to write.
#include <gtest/gtest.h>

#include "csv/row_hash.hpp"
#include "plan_fixture.hpp"

namespace {

using namespace plan_fixture;

bool is_meta(const std::string& h) { return h == "id" || h == "TYPE" || h == "HASH" || h == "ORDER" || h == "COMMAND"; }

// Fills the "HASH" cell the way the export does: the data cells in header order, then (product
// rows only) the "ORDER" cell.
void stamp_hashes(const std::vector<std::string>& headers, Table& rows, bool with_order) {
  auto pos = [&](const char* name) { return std::find(headers.begin(), headers.end(), name) - headers.begin(); };
  for (auto& row : rows) {
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < headers.size(); ++i)
      if (!is_meta(headers[i])) fields.push_back(row[i]);
    if (with_order) fields.push_back(row[pos("ORDER")]);
    row[pos("HASH")] = velmorada::csv::row_hash(fields).value();
  }
}

Json product_args(const std::vector<std::string>& headers, const Table& rows) {
  return {{"headers", headers},
          {"rows", rows},
          {"productMetafieldDefs", definitions(Json{{"custom.fabric", "single_line_text_field"}})},
          {"variantMetafieldDefs", Json::array()},
          {"metaobjectLabels", Json::array()},
          {"categoryLabels", Json::array()},
          {"variantProducts", Json::array()}};
}

Json collection_args(const std::vector<std::string>& headers, const Table& rows) {
  return {{"headers", headers},
          {"rows", rows},
          {"collectionMetafieldDefs", Json::array()},
          {"productDefs", Json::array()},
          {"variantDefs", Json::array()},
          {"metaobjectLabels", Json::array()},
          {"productHandles", Json::array()}};
}

// A products export without variants: product rows only, as the export writes them.
const std::vector<std::string> kProductHeaders = {
    "handle", "title", "vendor", "tags", "variantsCount", "image1Src", "metafields.custom.fabric",
    "TYPE",   "ORDER", "id",     "HASH", "COMMAND"};
Table product_rows() {
  Table rows;
  for (int n = 1; n <= 4; ++n) {
    std::string s = std::to_string(n);
    rows.push_back({"item-" + s, "Item " + s, "Acme, Inc.", R"(["a","b c"])", "3", "https://cdn.test/" + s + ".png",
                    n % 2 ? "Linen" : "", "PRODUCT", "", "gid://shopify/Product/" + s, "", "UPDATE"});
  }
  stamp_hashes(kProductHeaders, rows, true);
  return rows;
}

TEST(RoundTrip, UnchangedProductExportPlansNothing) {
  Table rows = product_rows();
  Json plan = run_command("build_import_plan", product_args(kProductHeaders, rows));
  EXPECT_EQ(plan["skippedUnchangedRows"], rows.size());
  for (const char* part : {"upsert", "delete", "variantDelete", "metafields"})
    EXPECT_TRUE(plan[part].is_null()) << part;
  EXPECT_EQ(plan["actedRowIndices"], Json::array());
  EXPECT_EQ(plan["coercionErrors"], Json::array());
  EXPECT_EQ(plan["guardWarnings"], Json::array());
}

TEST(RoundTrip, OneEditedProductCellPlansExactlyThatRow) {
  Table rows = product_rows();
  rows[2][2] = "Acme Ltd";  // vendor of the third product
  Json args = product_args(kProductHeaders, rows);
  args["productMedia"] = Json::array({{{"productId", "gid://shopify/Product/3"},
                                       {"media",
                                        {{{"id", "gid://shopify/MediaImage/30"},
                                          {"mediaContentType", "IMAGE"},
                                          {"url", "https://cdn.test/3.png"},
                                          {"alt", nullptr}}}}}});
  Json plan = run_command("build_import_plan", args);
  EXPECT_EQ(plan["skippedUnchangedRows"], rows.size() - 1);
  EXPECT_EQ(plan["actedRowIndices"], Json::array({2}));
  EXPECT_EQ(plan["upsertProductCount"], 1);
  auto lines = lines_of(plan["upsert"]["jsonl"]);
  ASSERT_EQ(lines.size(), 1u);
  // Its image is the one the product has: no `files`, which would replace the product's media.
  EXPECT_EQ(lines[0], Sorted::parse(R"({"identifier":{"id":"gid://shopify/Product/3"},"input":{
      "handle":"item-3","tags":["a","b c"],"title":"Item 3","vendor":"Acme Ltd"}})"));
  // Its metafield goes to its own step, addressed by the product's gid.
  auto mf = lines_of(plan["metafields"]["jsonl"]);
  ASSERT_EQ(mf.size(), 1u);
  EXPECT_EQ(mf[0], Sorted::parse(R"({"metafields":[{"key":"fabric","namespace":"custom",
      "ownerId":"gid://shopify/Product/3","type":"single_line_text_field","value":"Linen"}]})"));
}

TEST(RoundTrip, ProductWithVariantRowsIsLeftOutUnchangedAndPlannedWhenAVariantChanges) {
  // Every row of the group has its own fingerprint: unchanged, none of them plans a call; an edit
  // of the variant row alone plans the product.
  std::vector<std::string> headers = {"handle", "title", "sku",  "variantsCount", "TYPE",
                                      "ORDER",  "id",    "HASH", "COMMAND"};
  Table rows = {{"tee", "Tee", "", "1", "PRODUCT", "", "gid://shopify/Product/1", "", "UPDATE"},
                {"", "", "T-1", "", "PRODUCT_VARIANT", "1", "gid://shopify/ProductVariant/11", "", "UPDATE"}};
  stamp_hashes(headers, rows, true);
  Json plan = run_command("build_import_plan", product_args(headers, rows));
  EXPECT_EQ(plan["skippedUnchangedRows"], 1);
  EXPECT_EQ(plan["actedRowIndices"], Json::array());
  EXPECT_TRUE(plan["upsert"].is_null());

  rows[1][2] = "T-1b";
  plan = run_command("build_import_plan", product_args(headers, rows));
  EXPECT_EQ(plan["skippedUnchangedRows"], 0);
  EXPECT_EQ(plan["actedRowIndices"], Json::array({0, 1}));
}

const std::vector<std::string> kCollectionHeaders = {
    "handle",   "title",    "descriptionHtml", "type",     "sortOrder",      "templateSuffix", "rules",
    "products", "imageSrc", "imageAlt",        "seoTitle", "seoDescription", "TYPE",           "ORDER",
    "id",       "HASH",     "COMMAND"};
Table collection_rows() {
  Table rows = {
      {"summer", "Summer", "<p>Sun</p>", "CUSTOM", "MANUAL", "", "", "tee,hat", "https://cdn.test/s.png", "Sun",
       "Summer SEO", "", "COLLECTION", "", "gid://shopify/Collection/1", "", "UPDATE"},
      {"cheap", "Cheap", "", "SMART", "PRICE_ASC", "", "(VARIANT_PRICE < '10')", "", "", "", "", "", "COLLECTION", "",
       "gid://shopify/Collection/2", "", "UPDATE"},
      {"brand", "Brand", "", "SMART", "BEST_SELLING", "alt", "(VENDOR = 'Acme') OR (VENDOR = 'Acme''s')", "", "", "",
       "", "Brand things", "COLLECTION", "", "gid://shopify/Collection/3", "", "UPDATE"},
  };
  stamp_hashes(kCollectionHeaders, rows, false);
  return rows;
}

TEST(RoundTrip, UnchangedCollectionExportPlansNothingAndOneEditPlansThatRow) {
  Table rows = collection_rows();
  Json plan = run_command("build_collection_import_plan", collection_args(kCollectionHeaders, rows));
  EXPECT_EQ(plan["skippedUnchangedRows"], rows.size());
  EXPECT_EQ(plan["actedRowIndices"], Json::array());
  for (const char* part : {"create", "update", "delete"}) EXPECT_TRUE(plan[part].is_null()) << part;

  rows[2][6] = "(VENDOR = 'Acme') OR (VENDOR = 'Acme Ltd')";
  plan = run_command("build_collection_import_plan", collection_args(kCollectionHeaders, rows));
  EXPECT_EQ(plan["skippedUnchangedRows"], rows.size() - 1);
  EXPECT_EQ(plan["actedRowIndices"], Json::array({2}));
  auto lines = lines_of(plan["update"]["jsonl"]);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], Sorted::parse(R"({"input":{"handle":"brand","id":"gid://shopify/Collection/3",
      "ruleSet":{"appliedDisjunctively":true,"rules":[
        {"column":"VENDOR","condition":"Acme","relation":"EQUALS"},
        {"column":"VENDOR","condition":"Acme Ltd","relation":"EQUALS"}]},
      "seo":{"description":"Brand things"},"sortOrder":"BEST_SELLING","templateSuffix":"alt","title":"Brand"}})"));
}

// The files the download's own tests expect it to write, read back as the user would import them.
Table download_fixture(const std::string& name) {
  return parse_csv(read_text(std::filesystem::path(VELMORADA_SOURCE_DIR) / "tests" / "fixtures" / "download" / name));
}

TEST(RoundTrip, DownloadedCollectionsReadBackUnchangedAndWithOneEdit) {
  Table csv = download_fixture("collection_custom.csv");
  std::vector<std::string> headers = csv.front();
  Table rows(csv.begin() + 1, csv.end());
  Json args = collection_args(headers, rows);
  args["productHandles"] = Json::array(
      {{{"handle", "c"}, {"gid", "gid://shopify/Product/3"}}, {{"handle", "d"}, {"gid", "gid://shopify/Product/4"}}});
  args["collectionMembers"] = Json::array({{{"collectionId", "gid://shopify/Collection/8"},
                                            {"productIds", {"gid://shopify/Product/3", "gid://shopify/Product/4"}}}});
  Json plan = run_command("build_collection_import_plan", args);
  EXPECT_EQ(plan["skippedUnchangedRows"], rows.size());
  EXPECT_EQ(plan["actedRowIndices"], Json::array());

  rows[1][1] = "Winter sale";
  args["rows"] = rows;
  plan = run_command("build_collection_import_plan", args);
  EXPECT_EQ(plan["skippedUnchangedRows"], rows.size() - 1);
  EXPECT_EQ(plan["actedRowIndices"], Json::array({1}));
  EXPECT_EQ(plan["guardWarnings"], Json::array());
  auto lines = lines_of(plan["update"]["jsonl"]);
  ASSERT_EQ(lines.size(), 1u);
  // The members are the store's own: no change to them, and none travels in collectionUpdate.
  EXPECT_EQ(lines[0], Sorted::parse(R"({"input":{"handle":"winter","id":"gid://shopify/Collection/8",
      "title":"Winter sale"}})"));
  EXPECT_EQ(plan["membership"], Json::array());
}

TEST(RoundTrip, DownloadedSingleVariantProductIsLeftAloneUnchangedAndUpdatesItsVariantWhenEdited) {
  // The export writes a one-variant product as its product row alone, carrying the variant's cells
  // but not its gid. Unchanged it plans nothing; edited, sending that row without the variant's gid
  // would replace the store's variant (productSet sends the whole variant list), so the product is
  // refused unless the store's lookup names its only variant, which the row then updates in place.
  Table csv = download_fixture("product_one_variant_options.csv");
  std::vector<std::string> headers = csv.front();
  Table rows(csv.begin() + 1, csv.end());
  Json plan = run_command("build_import_plan", product_args(headers, rows));
  EXPECT_EQ(plan["skippedUnchangedRows"], 1);
  EXPECT_TRUE(plan["upsert"].is_null());

  rows[0][2] = "16.00";  // price
  plan = run_command("build_import_plan", product_args(headers, rows));
  EXPECT_EQ(plan["skippedUnchangedRows"], 0);
  EXPECT_TRUE(plan["upsert"].is_null());
  // Its store row has an option name without a value, which no variant input can carry.
  EXPECT_EQ(plan["coercionErrors"],
            Json::array({"variant \"cap\": option 2 has a name but no value — every option needs both `option2Name` "
                         "and `option2Value`; product skipped"}));

  // With the option complete, the row would become the product's only variant, without its gid.
  rows[0][9] = "M";  // option2Value
  Json args = product_args(headers, rows);
  plan = run_command("build_import_plan", args);
  EXPECT_TRUE(plan["upsert"].is_null());
  EXPECT_EQ(plan["coercionErrors"],
            Json::array({"product \"cap\": the CSV has only the product row for this existing product and its "
                         "variants in the store are not known, so importing it would replace them with one new "
                         "variant (productSet DELETES the variants it is not sent); product skipped. Add the variant "
                         "rows, or empty this row's variant columns to update product fields only."}));
  // A refused product gets no further warning about its price columns.
  EXPECT_EQ(plan["guardWarnings"], Json::array());

  // The store names the product's one variant: the row updates it, new price included.
  args["productVariants"] = Json::array({{{"productId", "gid://shopify/Product/4"},
                                          {"variantsCount", 1},
                                          {"variantIds", {"gid://shopify/ProductVariant/41"}}}});
  plan = run_command("build_import_plan", args);
  EXPECT_EQ(plan["coercionErrors"], Json::array());
  EXPECT_EQ(plan["guardWarnings"], Json::array());
  auto lines = lines_of(plan["upsert"]["jsonl"]);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["identifier"], Sorted::parse(R"({"id":"gid://shopify/Product/4"})"));
  const auto& variants = lines[0]["input"]["variants"];
  ASSERT_EQ(variants.size(), 1u);
  EXPECT_EQ(variants[0]["id"], "gid://shopify/ProductVariant/41");
  EXPECT_EQ(variants[0]["price"], "16.00");
  EXPECT_EQ(variants[0]["sku"], "C-1");
}

}  // namespace
