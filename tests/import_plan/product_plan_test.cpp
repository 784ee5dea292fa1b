// The product import plan, one small CSV per behaviour, each compared with its whole expected plan
// (every step's JSON lines and mutation, every count and message) through the real dispatcher.
#include <gtest/gtest.h>

#include "csv/row_hash.hpp"
#include "plan_fixture.hpp"

namespace {

using namespace plan_fixture;

// Plans product imports through the build_import_plan command and compares the JSON that comes
// back. The fixture test reads each CSV with its JSON file, turns them into arguments and checks
// the whole plan, while the tests after it build their rows in code for what a small file shows
// badly: list limits, edits of an exported file and the exact bytes of a line. Most of them read
// the steps through lines_of, which also checks that every line is compact with sorted keys. The
// key lists below are in plan order and have to stay so, because expect_plan compares the order
// too.
const std::vector<std::string> kRefKeys = {"productMetafieldDefs", "variantMetafieldDefs", "metaobjectLabels",
                                           "categoryLabels", "variantProducts"};

// The mutation texts are compared character by character with the plan's. A step the fixture
// leaves out of its expectation must be null in the plan, so an unexpected step fails too.
const std::vector<PartSpec> kParts = {
    {"upsert",
     "mutation BulkProductSet($input: ProductSetInput!, $identifier: ProductSetIdentifiers) { productSet(input: "
     "$input, "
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
// These follow the steps in the plan's key order. A count missing from a fixture is expected to be
// 0, so a new count has to be added here or the key comparison fails.
const std::vector<std::string> kCounts = {"upsertProductCount", "deleteProductCount", "variantDeleteCount",
                                          "metafieldsCount",    "skippedRows",        "skippedUnchangedRows"};
// Last in the key order. A list missing from a fixture is expected to be empty, so an unexpected
// notice or error fails the case.
const std::vector<std::string> kLists = {"unknownMetafields", "coercionErrors", "guardWarnings", "actedRowIndices",
                                         "notices"};

class ProductPlanFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(ProductPlanFixture, PlanMatches) {
  Case c = load_case("products", GetParam());
  // Reference lists the fixture does not give are passed as empty arrays, and the two Defs keys
  // may use the short form that definitions() expands.
  Json args = arguments(c, kRefKeys);
  // The store's variants are an optional argument: a fixture without them plans without the lookup.
  if (c.refs.contains("productVariants")) args["productVariants"] = c.refs["productVariants"];
  // So is the store's media; without it an existing product's images are not written.
  if (c.refs.contains("productMedia")) args["productMedia"] = c.refs["productMedia"];
  Json plan = run_command("build_import_plan", args);
  expect_plan(plan, c.expect, kParts, kCounts, kLists);
}

// The directory is listed when the tests are registered, so a new pair of files becomes a test
// without a change here. The file name becomes part of the test name, so it may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, ProductPlanFixture, ::testing::ValuesIn(case_names("products")),
                         [](const auto& instance) { return instance.param; });

}  // namespace

namespace {

using namespace plan_fixture;

// The platform takes at most 250 ids per productVariantsBulkDelete call: longer lists are split
// into several lines of one product, never cut short.
TEST(ProductPlanLimits, VariantDeletesSplitIntoCallsOfAtMost250) {
  Json rows = Json::array();
  Json variant_products = Json::array();
  // Adds a variant row with no product row above it, and in step with it the lookup entry that
  // says which product the variant belongs to. The row itself names no product.
  auto orphan = [&](const std::string& variant, const std::string& product) {
    // The cells follow the headers given below: TYPE, ORDER, id, COMMAND.
    rows.push_back(Json::array({"PRODUCT_VARIANT", "1", variant, "DELETE"}));
    variant_products.push_back({{"variantId", variant}, {"productId", product}});
  };
  // Gives product 1 the variants 1001 to 1260, one full call of 250 and a rest of 10.
  for (int i = 1; i <= 260; ++i)
    orphan("gid://shopify/ProductVariant/" + std::to_string(1000 + i), "gid://shopify/Product/1");
  // A second product shows that the unfilled call of product 1 is not topped up with another
  // product's variants.
  orphan("gid://shopify/ProductVariant/2", "gid://shopify/Product/2");
  Json args = {{"headers", {"TYPE", "ORDER", "id", "COMMAND"}},
               {"rows", rows},
               {"productMetafieldDefs", Json::array()},
               {"variantMetafieldDefs", Json::array()},
               {"metaobjectLabels", Json::array()},
               {"categoryLabels", Json::array()},
               {"variantProducts", variant_products}};
  Json plan = run_command("build_import_plan", args);
  EXPECT_EQ(plan["variantDeleteCount"], 261);
  // This lineCount counts variants, not lines: 261 deletes stand in the 3 lines read below.
  EXPECT_EQ(plan["variantDelete"]["lineCount"], 261);
  auto lines = lines_of(plan["variantDelete"]["jsonl"]);
  // Stops the test before the indexes below could run past the end.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["productId"], "gid://shopify/Product/1");
  EXPECT_EQ(lines[0]["variantsIds"].size(), 250u);
  EXPECT_EQ(lines[0]["variantsIds"][0], "gid://shopify/ProductVariant/1001");
  EXPECT_EQ(lines[1]["productId"], "gid://shopify/Product/1");
  EXPECT_EQ(lines[1]["variantsIds"].size(), 10u);
  // The first call ends with 1250, so starting at 1251 shows that no id is lost or repeated at the
  // split and that file order is kept.
  EXPECT_EQ(lines[1]["variantsIds"][0], "gid://shopify/ProductVariant/1251");
  EXPECT_EQ(
      lines[2],
      Sorted::parse(R"({"productId":"gid://shopify/Product/2","variantsIds":["gid://shopify/ProductVariant/2"]})"));
}

}  // namespace

namespace {

using namespace plan_fixture;

// What the plan leaves as the store has it is said in its notices: variant rows removed from the
// file (whether or not the product has other edits) and read-only columns held by a changed row.
// The rows are an export's, with their hashes; each case edits some of them.
TEST(ProductPlanNotices, RemovedVariantRowsAndReadOnlyColumns) {
  // Six data columns come first and the control columns after them. The edits below address cells
  // by position, and exported() appends its cells in this same order.
  const std::vector<std::string> headers = {
      "title", "variantsCount", "inventoryQuantity", "sku", "option1Name", "option1Value", "TYPE", "ORDER", "id",
      "HASH",  "COMMAND"};
  // Completes a row as an export would write it, with a hash that fits its cells, so that it
  // counts as unchanged until a test edits it.
  auto exported = [](std::vector<std::string> data, const std::string& type, const std::string& order,
                     const std::string& id) {
    // The hash covers the six data cells and ORDER, but not the type, the id or the command. The
    // copy has to be taken before data grows by those cells.
    std::vector<std::string> fields = data;
    fields.push_back(order);
    data.insert(data.end(), {type, order, id, velmorada::csv::row_hash(fields).value(), "UPDATE"});
    return data;
  };
  // Row 0 is the product, which claims 3 variants, and rows 1 to 3 are those variants. The first
  // variant has no inventory quantity, so the last case can edit its row without touching a
  // read-only value.
  const std::vector<std::vector<std::string>> file = {
      exported({"Shirt", "3", "", "", "", ""}, "PRODUCT", "", "gid://shopify/Product/1"),
      exported({"", "", "", "S-1", "Size", "S"}, "PRODUCT_VARIANT", "1", "gid://shopify/ProductVariant/11"),
      exported({"", "", "5", "S-2", "Size", "M"}, "PRODUCT_VARIANT", "2", "gid://shopify/ProductVariant/12"),
      exported({"", "", "7", "S-3", "Size", "L"}, "PRODUCT_VARIANT", "3", "gid://shopify/ProductVariant/13"),
  };
  const std::string removed =
      "the file shows 2 of the 3 variants of \"Shirt\"; write DELETE in its COMMAND cell to "
      "remove a variant";
  // Added to the notice above only when a remaining variant row was edited as well. With nothing
  // but a removed row there are no changes to hold back.
  const std::string variant_edits_wait =
      " — the changes of its variant rows are not written until the file shows every variant (productSet would "
      "delete the ones it does not show)";
  // Expected only where a changed row holds a quantity. Quantities on unchanged rows stay silent,
  // as in the last case.
  const std::string read_only =
      "Columns the import never writes: inventoryQuantity — the platform sets inventory quantities, totals and dates, "
      "so the store keeps its own values whatever these cells hold";
  struct Edit {
    // Both count from 0 within the rows, without the header: {2, 2, "9"} changes the
    // inventoryQuantity of variant 12 from 5 to 9.
    std::size_t row, column;
    std::string value;
  };
  struct Case {
    const char* name;
    std::vector<Edit> edits;
    bool drop_last_variant;
    std::vector<std::string> lines;  // empty: none checked beyond the count
    // Both count products, not rows: the untouched export has four rows and counts as 1 unchanged.
    // The two can both be 0, when a product has changes but none may be written.
    std::uint64_t upserts, unchanged;
    std::vector<std::string> notices;
  };
  // Each case differs from the export in as little as possible. With a row missing, a title edit
  // still goes out as one line without variants, while a variant edit is held back entirely,
  // giving 0 upserts and 0 unchanged.
  const std::vector<Case> cases = {
      {"the export as it is", {}, false, {}, 0, 1, {}},
      {"a removed variant row is the only change", {}, true, {}, 0, 1, {removed}},
      {"a removed variant row and a title edit: the product's fields go ahead, its variants stay",
       {{0, 0, "Shirt 2"}},
       true,
       {R"({"identifier":{"id":"gid://shopify/Product/1"},"input":{"title":"Shirt 2"}})"},
       1,
       0,
       {"the file shows 2 of the 3 variants of \"Shirt 2\"; write DELETE in its COMMAND cell to remove a variant"}},
      {"a removed variant row and a variant edit", {{1, 3, "S-1b"}}, true, {}, 0, 0, {removed + variant_edits_wait}},
      {"an inventory quantity edited", {{2, 2, "9"}}, false, {}, 1, 0, {read_only}},
      {"a sku edited where inventory stands on unchanged rows only", {{1, 3, "S-1b"}}, false, {}, 1, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so edits do not carry over to the next.
    auto rows = file;
    // The HASH cell keeps its exported value, so the edited row no longer matches it. That
    // mismatch is what marks the row as changed.
    for (const auto& e : c.edits) rows[e.row][e.column] = e.value;
    // Removes variant 13 while the product's variantsCount still says 3, which gives the "2 of the
    // 3" in the notices.
    if (c.drop_last_variant) rows.pop_back();
    Json args = {{"headers", headers},
                 {"rows", rows},
                 {"productMetafieldDefs", Json::array()},
                 {"variantMetafieldDefs", Json::array()},
                 {"metaobjectLabels", Json::array()},
                 {"categoryLabels", Json::array()},
                 {"variantProducts", Json::array()}};
    Json plan = run_command("build_import_plan", args);
    EXPECT_EQ(plan["upsertProductCount"], c.upserts);
    EXPECT_EQ(plan["skippedUnchangedRows"], c.unchanged);
    // The whole list is compared, so a case with no notices also proves that none is given.
    EXPECT_EQ(plan["notices"], Json(c.notices));
    EXPECT_EQ(plan["coercionErrors"], Json::array());
    if (!c.lines.empty()) {
      std::vector<Sorted> want;
      for (const auto& l : c.lines) want.push_back(Sorted::parse(l));
      // Compared as whole objects, so a variants list slipping into the line would fail. Such a
      // list would show only two of the three variants.
      EXPECT_EQ(lines_of(plan["upsert"]["jsonl"]), want);
      EXPECT_EQ(plan["metafields"], nullptr);
    }
  }
}

// A new product with `count` variants over the options Size, Color and Fit (13 values each).
Json product_with_variants(int count) {
  // With a count of 0 this row stands alone, which a test below uses to add variants of its own.
  Json rows = Json::array({{"Big", "", "", "", "", "", "", "PRODUCT", "", "", "CREATE"}});
  // The three values are the digits of i in base 13, so every variant has its own combination up
  // to 2197. For i = 2048 they are 7, 1 and 12. No option gets more than 13 values, so only the
  // number of variants can reach a limit.
  for (int i = 0; i < count; ++i)
    rows.push_back({"Big", "Size", std::to_string(i % 13), "Color", std::to_string(i / 13 % 13), "Fit",
                    std::to_string(i / 169), "PRODUCT_VARIANT", std::to_string(i + 1), "", "CREATE"});
  return {{"headers",
           {"title", "option1Name", "option1Value", "option2Name", "option2Value", "option3Name", "option3Value",
            "TYPE", "ORDER", "id", "COMMAND"}},
          {"rows", rows},
          {"productMetafieldDefs", Json::array()},
          {"variantMetafieldDefs", Json::array()},
          {"metaobjectLabels", Json::array()},
          {"categoryLabels", Json::array()},
          {"variantProducts", Json::array()}};
}

// productSet takes a product's whole variant list in one call, up to the platform's 2,048 variants
// per product; every other list stays within 250.
TEST(ProductPlanLimits, OneProductSetLineTakesUpTo2048Variants) {
  // 300 is past the 250 that other lists allow, and 2048 is the last count accepted.
  for (int count : {300, 2048}) {
    SCOPED_TRACE(count);
    Json plan = run_command("build_import_plan", product_with_variants(count));
    EXPECT_EQ(plan["coercionErrors"], Json::array());
    auto lines = lines_of(plan["upsert"]["jsonl"]);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["input"]["variants"].size(), static_cast<std::size_t>(count));
  }
  // One variant too many refuses the whole product; the list is not cut to fit.
  Json plan = run_command("build_import_plan", product_with_variants(2049));
  EXPECT_TRUE(plan["upsert"].is_null());
  EXPECT_EQ(plan["coercionErrors"],
            Json::array({"product \"Big\": 2049 variants are more than productSet takes for one product (2048); "
                         "product skipped"}));

  // One option with more values than one input list takes cannot be sent.
  Json args = product_with_variants(0);
  // 251 variants are far below 2048, so only the number of Size values can be the reason for the
  // refusal. The other two options are left empty.
  for (int i = 0; i < 251; ++i)
    args["rows"].push_back(
        {"Big", "Size", std::to_string(i), "", "", "", "", "PRODUCT_VARIANT", std::to_string(i + 1), "", "CREATE"});
  plan = run_command("build_import_plan", args);
  EXPECT_TRUE(plan["upsert"].is_null());
  EXPECT_EQ(plan["coercionErrors"],
            Json::array({"product \"Big\": 251 values of one option are more than one input list takes (250); "
                         "product skipped"}));

  // Nor can a product's own list that is longer.
  std::string tags;
  // Gives "t0, t1" and so on up to t250. The tags all differ, so dropping duplicates could not
  // bring the list back to 250, and the first has no comma before it, so no empty tag arises.
  for (int i = 0; i < 251; ++i) tags += (i ? ", t" : "t") + std::to_string(i);
  plan = run_command("build_import_plan", {{"headers", {"title", "tags", "TYPE", "ORDER", "id", "COMMAND"}},
                                           {"rows", {{"Big", tags, "PRODUCT", "", "", "CREATE"}}},
                                           {"productMetafieldDefs", Json::array()},
                                           {"variantMetafieldDefs", Json::array()},
                                           {"metaobjectLabels", Json::array()},
                                           {"categoryLabels", Json::array()},
                                           {"variantProducts", Json::array()}});
  EXPECT_TRUE(plan["upsert"].is_null());
  EXPECT_EQ(plan["coercionErrors"],
            Json::array({"product \"Big\": 251 tags are more than one input list takes (250); product skipped"}));
}

// A new product's line holds every member a row can give, each written as the platform reads it
// and all of them in ascending key order, the options and variants among them: the text the plan
// shows and uploads, byte for byte.
TEST(ProductPlanLines, ACreateLineHoldsEveryMemberInKeyOrder) {
  // The input is written unlike the expected line on purpose: a lower-case status, a CR LF inside
  // the description, tags as a JSON list mixing padded text and numbers, and a category by its
  // full name, which categoryLabels turns into a gid. The escapes in the raw string are JSON's, so
  // parsing turns them into real line breaks and quotes.
  Json plan = run_command(
      "build_import_plan",
      Json::parse(
          R"({"headers":["title","handle","vendor","productType","status","description","tags","category","image1Src","image1Alt","sku","price","option1Name","option1Value","metafields.custom.material","TYPE","ORDER","id","COMMAND"],
 "rows":[["Tee \"One\"","tee-one","Acme","Shirts","draft","<p>Soft\r\nline</p>","[\"b\", \" a \", 7, 1.5]","Apparel > Shirts","https://cdn.example.com/t.jpg","Front","","","Size","S","Linen","PRODUCT","","","CREATE"],
         ["","","","","","","","","","","T-S","12.50","Size","S","","PRODUCT_VARIANT","1","",""],
         ["","","","","","","","","","","T-M","13","Size","M","","PRODUCT_VARIANT","2","",""]],
 "productMetafieldDefs":[{"id":"gid://shopify/MetafieldDefinition/1","namespace":"custom","key":"material","name":"Material","type":"single_line_text_field"}],
 "variantMetafieldDefs":[],"metaobjectLabels":[],
 "categoryLabels":[{"fullName":"Apparel > Shirts","gid":"gid://shopify/TaxonomyCategory/aa-1"}],
 "variantProducts":[]})"));
  EXPECT_EQ(plan["coercionErrors"], Json::array());
  ASSERT_TRUE(plan["upsert"].is_object());
  // Compared as text, because parsed objects would hide a wrong key order. The tags come out as
  // trimmed strings in their given order, the price 12.50 keeps its last zero, and the option
  // values S and M are gathered from the rows. There is no identifier as the row has no id, unlike
  // the title edit above.
  EXPECT_EQ(
      plan["upsert"]["jsonl"].get<std::string>(),
      R"({"input":{"category":"gid://shopify/TaxonomyCategory/aa-1","descriptionHtml":"<p>Soft\nline</p>","files":[{"alt":"Front","contentType":"IMAGE","originalSource":"https://cdn.example.com/t.jpg"}],"handle":"tee-one","metafields":[{"key":"material","namespace":"custom","type":"single_line_text_field","value":"Linen"}],"productOptions":[{"name":"Size","position":1,"values":[{"name":"S"},{"name":"M"}]}],"productType":"Shirts","status":"DRAFT","tags":["b","a","7","1.5"],"title":"Tee \"One\"","variants":[{"optionValues":[{"name":"S","optionName":"Size"}],"position":1,"price":"12.50","sku":"T-S"},{"optionValues":[{"name":"M","optionName":"Size"}],"position":2,"price":"13","sku":"T-M"}],"vendor":"Acme"}})"
      "\n");
}

}  // namespace
