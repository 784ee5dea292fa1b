// The whole way back: a result file as the platform writes it, downloaded into the export CSV by
// download_bulk_csv, read back by the import planners. Unchanged, the file plans nothing; with one
// cell edited it plans exactly that product (or collection), and what the line sends for it is the
// store's own values except the edited one.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "exported_csv.hpp"

namespace {

using namespace plan_fixture;

// Three products as the platform's result file holds them (child lines after their parent):
// "coat" with two variants, options, a metafield and HTML in its description (one variant has no
// compare-at price while the product's lowest compare-at price is set); "scarf" with two variants;
// "cap" with only its default variant.
const char* const kProductResult =
    R"({"id":"gid://shopify/Product/1","handle":"coat","title":"Coat","vendor":"Acme","descriptionHtml":"<p><b>Warm</b> and <i>dry</i></p>","status":"ACTIVE","hasOnlyDefaultVariant":false,"variantsCount":{"count":2},"priceRangeV2":{"minVariantPrice":{"amount":"80.00"}},"compareAtPriceRange":{"minVariantCompareAtPrice":{"amount":"99.00"}},"mf_custom_material":{"value":"Wool","type":"single_line_text_field"}})"
    "\n"
    R"({"id":"gid://shopify/ProductVariant/11","sku":"C-S","price":"80.00","compareAtPrice":"99.00","selectedOptions":[{"name":"Size","value":"S"}],"inventoryItem":{"tracked":true,"measurement":{"weight":{"value":1.5,"unit":"KILOGRAMS"}}},"__parentId":"gid://shopify/Product/1"})"
    "\n"
    R"({"id":"gid://shopify/ProductVariant/12","sku":"C-M","price":"85.00","compareAtPrice":null,"selectedOptions":[{"name":"Size","value":"M"}],"inventoryItem":{"tracked":false,"measurement":{"weight":{"value":1.6,"unit":"KILOGRAMS"}}},"__parentId":"gid://shopify/Product/1"})"
    "\n"
    R"({"id":"gid://shopify/Product/2","handle":"scarf","title":"Scarf","vendor":"Acme","descriptionHtml":"<p>Soft</p>","status":"DRAFT","hasOnlyDefaultVariant":false,"variantsCount":{"count":2},"priceRangeV2":{"minVariantPrice":{"amount":"20.00"}},"compareAtPriceRange":{"minVariantCompareAtPrice":null}})"
    "\n"
    R"({"id":"gid://shopify/ProductVariant/21","sku":"S-R","price":"20.00","compareAtPrice":null,"selectedOptions":[{"name":"Color","value":"Red"}],"inventoryItem":{"tracked":true},"__parentId":"gid://shopify/Product/2"})"
    "\n"
    R"({"id":"gid://shopify/ProductVariant/22","sku":"S-B","price":"20.00","compareAtPrice":null,"selectedOptions":[{"name":"Color","value":"Blue"}],"inventoryItem":{"tracked":true},"__parentId":"gid://shopify/Product/2"})"
    "\n"
    R"({"id":"gid://shopify/Product/3","handle":"cap","title":"Cap","vendor":"Hatco","descriptionHtml":"","status":"ACTIVE","hasOnlyDefaultVariant":true,"variantsCount":{"count":1},"priceRangeV2":{"minVariantPrice":{"amount":"15.00"}}})"
    "\n"
    R"({"id":"gid://shopify/ProductVariant/31","sku":"CAP","price":"15.00","compareAtPrice":null,"selectedOptions":[{"name":"Title","value":"Default Title"}],"inventoryItem":{"tracked":true},"__parentId":"gid://shopify/Product/3"})"
    "\n";

// These columns bound what the plan can send: an expected input below holds only members that some
// column here carries. The variant count is exported but has no place in that input, and the last
// column reaches the plan's metafields step instead.
const std::vector<std::string> kProductColumns = {
    "handle",      "option1Name",      "option1Value",  "title",      "vendor",
    "description", "status",           "variantsCount", "price",      "compareAtPrice",
    "sku",         "inventoryTracked", "weight",        "weightUnit", "metafields.custom.material"};

// Plans an import of the given CSV. The one metafield definition supplies the type of the material
// column; the other lookups are empty because the rows carry the gids of the multi-variant
// products' variants themselves.
Json product_plan(const Csv& csv) {
  return run_command("build_import_plan",
                     {{"headers", csv.headers},
                      {"rows", csv.rows},
                      {"productMetafieldDefs", definitions(Json{{"custom.material", "single_line_text_field"}})},
                      {"variantMetafieldDefs", Json::array()},
                      {"metaobjectLabels", Json::array()},
                      {"categoryLabels", Json::array()},
                      {"variantProducts", Json::array()}});
}

// The coat's productSet input as the store holds it; each edit changes one member of it.
Sorted coat_input() {
  // Written out by hand rather than derived from the export, so a mistake shared by export and
  // import still shows. The second variant has no compareAtPrice member because its cell is empty.
  // Positions follow the variant order, and the option's values are listed in that order too: S
  // from variant 11, then M from variant 12.
  return Sorted::parse(R"({
    "descriptionHtml":"<p><b>Warm</b> and <i>dry</i></p>","handle":"coat","status":"ACTIVE","title":"Coat","vendor":"Acme",
    "productOptions":[{"name":"Size","position":1,"values":[{"name":"S"},{"name":"M"}]}],
    "variants":[
      {"compareAtPrice":"99.00","id":"gid://shopify/ProductVariant/11",
       "inventoryItem":{"measurement":{"weight":{"unit":"KILOGRAMS","value":1.5}},"tracked":true},
       "optionValues":[{"name":"S","optionName":"Size"}],"position":1,"price":"80.00","sku":"C-S"},
      {"id":"gid://shopify/ProductVariant/12",
       "inventoryItem":{"measurement":{"weight":{"unit":"KILOGRAMS","value":1.6}},"tracked":false},
       "optionValues":[{"name":"M","optionName":"Size"}],"position":2,"price":"85.00","sku":"C-M"}]})");
}

// Takes one export through the planner untouched, then once for each edit on a fresh copy. The
// untouched pass comes first: it shows that whatever an edited copy plans is due to the edit.
TEST(RoundTripTable, ProductExportUnchangedPlansNothingAndEachEditPlansOnlyItsProduct) {
  // Seven rows come from eight result lines: coat and scarf give a product row and two variant
  // rows each, while cap gives one row because its default variant is folded into the product row.
  const Csv exported = download(kProductResult, kProductColumns, true);
  // The export records the variant count with variants, and the description as the store's HTML.
  ASSERT_EQ(exported.rows.size(), 7u);
  EXPECT_EQ(exported.rows[exported.row("gid://shopify/Product/1")][exported.col("description")],
            "<p><b>Warm</b> and <i>dry</i></p>");
  // A variant without a compare-at price shows none, not the product's lowest.
  EXPECT_EQ(exported.rows[exported.row("gid://shopify/ProductVariant/12")][exported.col("compareAtPrice")], "");

  Json unchanged = product_plan(exported);
  // The count is by product, not by row: seven unchanged rows count as three.
  EXPECT_EQ(unchanged["skippedUnchangedRows"], 3);
  // A step with nothing to do is null, not an empty object, so later code can test for the step
  // itself.
  for (const char* part : {"upsert", "delete", "variantDelete", "metafields"})
    EXPECT_TRUE(unchanged[part].is_null()) << part << ": " << unchanged[part].dump();
  // Unlike the steps, the error and warning lists are present when empty, hence the comparison
  // with an empty array.
  EXPECT_EQ(unchanged["coercionErrors"], Json::array());
  EXPECT_EQ(unchanged["guardWarnings"], Json::array());

  // One edited cell and what the plan must then hold. Each case has to edit a row of the coat, its
  // own or a variant's, because the loop compares with the coat's gid and input.
  struct Edit {
    const char* name;
    // A product gid picks the product's row and a variant gid the variant's, so an edit can land
    // on either level.
    std::string row_id;
    std::string column;
    std::string value;
    // Applied to a new copy of the coat's input, so it states only the difference; an empty
    // function means the input is sent as the store has it.
    std::function<void(Sorted&)> expect_input;  // the coat's input after the edit
    // Every case must set this: the loop requires the metafields step and dereferences the value
    // without a check.
    std::optional<std::string> metafield;       // the material sent, when the metafields step runs
  };
  // A changed row brings in its whole product. That is why a price edit still sends "Wool" in the
  // metafields step, and why the metafield edit still sends an upsert line whose input is
  // unchanged.
  const std::vector<Edit> edits = {
      {"product field", "gid://shopify/Product/1", "vendor", "Acme Ltd", [](Sorted& in) { in["vendor"] = "Acme Ltd"; },
       "Wool"},
      {"variant price", "gid://shopify/ProductVariant/12", "price", "86.00",
       [](Sorted& in) { in["variants"][1]["price"] = "86.00"; }, "Wool"},
      {"metafield", "gid://shopify/Product/1", "metafields.custom.material", "Tweed", [](Sorted&) {}, "Tweed"},
      {"option value", "gid://shopify/ProductVariant/11", "option1Value", "Small",
       [](Sorted& in) {
         // An option value stands in two places, on the variant that uses it and in the product's
         // list of values, so one edited cell changes both.
         in["variants"][0]["optionValues"][0]["name"] = "Small";
         // Index 0 because variant 11 comes first and its value therefore leads the list; the
         // result is Small, M.
         in["productOptions"][0]["values"][0]["name"] = "Small";
       },
       "Wool"},
      {"description", "gid://shopify/Product/1", "description", "<p><b>Warm</b>, dry and light</p>",
       [](Sorted& in) { in["descriptionHtml"] = "<p><b>Warm</b>, dry and light</p>"; }, "Wool"},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    // A fresh copy for each case keeps edits from adding up; otherwise the second case would also
    // carry the first one's vendor.
    Csv csv = exported;
    // Only the data cell changes. The row keeps the hash it was exported with, which no longer
    // matches its cells, and that mismatch is what marks it as edited.
    csv.rows[csv.row(e.row_id)][csv.col(e.column)] = e.value;
    Json plan = product_plan(csv);
    // Three products less the coat. An edit to a variant row gives the same 2, since the group is
    // planned as one.
    EXPECT_EQ(plan["skippedUnchangedRows"], 2);
    EXPECT_EQ(plan["upsertProductCount"], 1);
    EXPECT_EQ(plan["coercionErrors"], Json::array());
    EXPECT_EQ(plan["guardWarnings"], Json::array());
    // Fatal on purpose: the lines below index into this step, which is null when nothing is
    // planned.
    ASSERT_TRUE(plan["upsert"].is_object());
    auto lines = lines_of(plan["upsert"]["jsonl"]);
    ASSERT_EQ(lines.size(), 1u);
    Sorted want = coat_input();
    e.expect_input(want);
    EXPECT_EQ(lines[0]["identifier"], Sorted::parse(R"({"id":"gid://shopify/Product/1"})"));
    // The whole input is compared, so a member that is missing, added or altered beside the edited
    // one fails the case.
    EXPECT_EQ(lines[0]["input"], want);
    ASSERT_TRUE(plan["metafields"].is_object());
    // Metafields travel in their own step, not in the product input, and name their product by gid
    // in ownerId.
    auto mf = lines_of(plan["metafields"]["jsonl"]);
    ASSERT_EQ(mf.size(), 1u);
    EXPECT_EQ(mf[0]["metafields"][0]["ownerId"], "gid://shopify/Product/1");
    EXPECT_EQ(mf[0]["metafields"][0]["value"], *e.metafield);
  }
}

// Two collections: "summer" (custom, members a and b) and "cheap" (smart).
const char* const kCollectionResult =
    R"({"id":"gid://shopify/Collection/5","handle":"summer","title":"Summer","descriptionHtml":"<p>Sun</p>","sortOrder":"MANUAL","ruleSet":null})"
    "\n"
    R"({"id":"gid://shopify/Product/1","handle":"a","__parentId":"gid://shopify/Collection/5"})"
    "\n"
    R"({"id":"gid://shopify/Product/2","handle":"b","__parentId":"gid://shopify/Collection/5"})"
    "\n"
    R"({"id":"gid://shopify/Collection/6","handle":"cheap","title":"Cheap","sortOrder":"PRICE_ASC","ruleSet":{"appliedDisjunctively":false,"rules":[{"column":"VARIANT_PRICE","relation":"LESS_THAN","condition":"10","conditionObject":null}]}})"
    "\n";

// The type column is exported but appears in no expected update input. A collection without a
// description, such as "cheap", has no descriptionHtml member in its input either.
const std::vector<std::string> kCollectionColumns = {"handle", "title", "descriptionHtml", "sortOrder",
                                                     "type",   "rules", "products"};

// Plans a collection import with the lookups that membership needs. The handles turn the products
// cell into gids, and the member list is what the store holds now, so the planner can send the
// difference. Product "c" is known but not a member, which lets a case add it.
Json collection_plan(const Csv& csv) {
  return run_command(
      "build_collection_import_plan",
      {{"headers", csv.headers},
       {"rows", csv.rows},
       {"collectionMetafieldDefs", Json::array()},
       {"productDefs", Json::array()},
       {"variantDefs", Json::array()},
       {"metaobjectLabels", Json::array()},
       {"productHandles", Json::array({{{"handle", "a"}, {"gid", "gid://shopify/Product/1"}},
                                       {{"handle", "b"}, {"gid", "gid://shopify/Product/2"}},
                                       {{"handle", "c"}, {"gid", "gid://shopify/Product/3"}}})},
       {"collectionMembers", Json::array({{{"collectionId", "gid://shopify/Collection/5"},
                                           {"productIds", {"gid://shopify/Product/1", "gid://shopify/Product/2"}}}})}});
}

TEST(RoundTripTable, CollectionExportUnchangedPlansNothingAndEachEditPlansOnlyItsCollection) {
  const Csv exported = download(kCollectionResult, kCollectionColumns, false, "COLLECTION");
  // Two rows from four result lines: the product lines under "summer" end up in its products cell
  // instead of in rows of their own.
  ASSERT_EQ(exported.rows.size(), 2u);
  Json unchanged = collection_plan(exported);
  EXPECT_EQ(unchanged["skippedUnchangedRows"], 2);
  for (const char* part : {"create", "update", "delete"}) EXPECT_TRUE(unchanged[part].is_null()) << part;
  // The products cell names the members the lookup gives for "summer", so there is nothing to add
  // or remove. No change is an empty array here, not null.
  EXPECT_EQ(unchanged["membership"], Json::array());

  // Both expectations are JSON text, parsed when compared, so the spacing and member order in
  // these strings do not matter.
  struct Edit {
    const char* name;
    std::string row_id;
    std::string column;
    std::string value;
    const char* input;       // the update line's input
    const char* membership;  // the plan's membership changes
  };
  // The members case shows the split: the cell "b,c" against the stored a and b adds product 3 and
  // removes product 1, while b stays unmentioned. Its update line still goes out, with every field
  // unedited. In the rules case the cell's "<" becomes LESS_THAN and "12" the condition; the
  // platform's conditionObject is not sent.
  const std::vector<Edit> edits = {
      {"title", "gid://shopify/Collection/5", "title", "Summer sale",
       R"({"descriptionHtml":"<p>Sun</p>","handle":"summer","id":"gid://shopify/Collection/5","sortOrder":"MANUAL","title":"Summer sale"})",
       "[]"},
      {"members", "gid://shopify/Collection/5", "products", "b,c",
       R"({"descriptionHtml":"<p>Sun</p>","handle":"summer","id":"gid://shopify/Collection/5","sortOrder":"MANUAL","title":"Summer"})",
       R"([{"add":["gid://shopify/Product/3"],"handle":null,"id":"gid://shopify/Collection/5","remove":["gid://shopify/Product/1"]}])"},
      {"rules", "gid://shopify/Collection/6", "rules", "(VARIANT_PRICE < '12')",
       R"({"handle":"cheap","id":"gid://shopify/Collection/6","ruleSet":{"appliedDisjunctively":false,"rules":[{"column":"VARIANT_PRICE","condition":"12","relation":"LESS_THAN"}]},"sortOrder":"PRICE_ASC","title":"Cheap"})",
       "[]"},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    Csv csv = exported;
    csv.rows[csv.row(e.row_id)][csv.col(e.column)] = e.value;
    Json plan = collection_plan(csv);
    // Two collections less the edited one. The members case counts as an update as well, although
    // only its membership differs.
    EXPECT_EQ(plan["skippedUnchangedRows"], 1);
    EXPECT_EQ(plan["updateCount"], 1);
    EXPECT_EQ(plan["coercionErrors"], Json::array());
    EXPECT_EQ(plan["guardWarnings"], Json::array());
    auto lines = lines_of(plan["update"]["jsonl"]);
    ASSERT_EQ(lines.size(), 1u);
    // An existing collection's membership never travels in collectionUpdate.
    EXPECT_EQ(lines[0]["input"], Sorted::parse(e.input));
    // Dumped and parsed again so that both sides have the same JSON type before they are compared.
    EXPECT_EQ(Sorted::parse(plan["membership"].dump()), Sorted::parse(e.membership));
  }
}

// Smart collections keep "any" or "all" through the export and a re-import of an otherwise edited
// row: one rule or two, each way. A single rule applied disjunctively has no joiner to say so; its
// cell carries a trailing " OR".
TEST(RoundTripTable, SmartCollectionsKeepAnyOrAllThroughAnEditedRow) {
  // One smart collection: what the platform reports for it and the cell the export must write.
  struct Case {
    const char* handle;
    bool disjunctive;
    const char* rules;  // the platform's rules list
    const char* cell;   // the exported rules cell
  };
  // Plain JSON text, because it serves twice: pasted into the result file below, and parsed again
  // as the expected rules.
  const char* const kOne = R"([{"column":"TITLE","relation":"CONTAINS","condition":"Shirt","conditionObject":null}])";
  const char* const kTwo =
      R"([{"column":"TITLE","relation":"CONTAINS","condition":"Shirt","conditionObject":null},)"
      R"({"column":"VARIANT_PRICE","relation":"LESS_THAN","condition":"10","conditionObject":null}])";
  // The order matters: entry i becomes collection i + 1, and the exported rows and update lines
  // are matched to the entries by index.
  const std::vector<Case> cases = {
      {"one-any", true, kOne, "(TITLE CONTAINS 'Shirt') OR"},
      {"one-all", false, kOne, "(TITLE CONTAINS 'Shirt')"},
      {"two-any", true, kTwo, "(TITLE CONTAINS 'Shirt') OR (VARIANT_PRICE < '10')"},
      {"two-all", false, kTwo, "(TITLE CONTAINS 'Shirt') AND (VARIANT_PRICE < '10')"},
  };
  std::string result;
  // Doubled braces are fmt's escape for literal ones. A bool is formatted as true or false, which
  // is valid JSON as it stands. The first entry gives Collection/1 with handle "one-any" and
  // appliedDisjunctively true.
  for (std::size_t i = 0; i < cases.size(); ++i)
    result += fmt::format(
        R"({{"id":"gid://shopify/Collection/{}","handle":"{}","title":"T","sortOrder":"MANUAL","ruleSet":{{"appliedDisjunctively":{},"rules":{}}}}})"
        "\n",
        i + 1, cases[i].handle, cases[i].disjunctive, cases[i].rules);
  const Csv exported = download(result.c_str(), kCollectionColumns, false, "COLLECTION");
  ASSERT_EQ(exported.rows.size(), cases.size());
  EXPECT_EQ(collection_plan(exported)["skippedUnchangedRows"], cases.size());

  Csv edited = exported;
  // Editing the title of every row makes each hash mismatch, so all four are planned and their
  // rule sets must be rebuilt from the untouched rules cells.
  for (auto& row : edited.rows) row[edited.col("title")] = "Edited";
  Json plan = collection_plan(edited);
  EXPECT_EQ(plan["coercionErrors"], Json::array());
  auto lines = lines_of(plan["update"]["jsonl"]);
  // Fatal on a mismatch, since the loop reads one line for each case by index.
  ASSERT_EQ(lines.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].handle);
    EXPECT_EQ(exported.rows[i][exported.col("rules")], cases[i].cell);
    const auto& set = lines[i]["input"]["ruleSet"];
    // This is where the trailing " OR" counts: "(TITLE CONTAINS 'Shirt') OR" must give one rule
    // with true, and the same cell without it one rule with false.
    EXPECT_EQ(set["appliedDisjunctively"], cases[i].disjunctive);
    Sorted rules = Sorted::parse(cases[i].rules);
    // The sizes must agree before rules are read by index; the trailing " OR" must not produce a
    // second, empty rule.
    ASSERT_EQ(set["rules"].size(), rules.size());
    // Compared key by key, because the platform's list also holds conditionObject, which the input
    // leaves out.
    for (std::size_t r = 0; r < rules.size(); ++r)
      for (const char* key : {"column", "relation", "condition"}) EXPECT_EQ(set["rules"][r][key], rules[r][key]);
  }
}

}  // namespace
