// An export opened in a spreadsheet and saved again is still the same catalogue: the planners must
// see no change in it, and an edit made in the spreadsheet must still plan exactly that edit. The
// files here are downloaded through the fake Admin API from result files shaped as the platform
// writes them ("\/" inside strings, child lines after their parent), then re-saved the way a
// spreadsheet saves them.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "csv/row_hash.hpp"
#include "exported_csv.hpp"

namespace {

using namespace plan_fixture;

// "parka": two options, two variants, a multi-line care text with indentation and a final newline,
// a decimal rating, a list of sizes, a boolean and a per-variant pack count; "scarf": two variants,
// an HTML description ending in a newline. The result file's lines as the platform writes them.
const char* const kProductResult =
    R"({"id":"gid:\/\/shopify\/Product\/1","handle":"parka","title":"Parka","vendor":"North Co","descriptionHtml":"<p>Warm<\/p>\n<ul>\n  <li>Down<\/li>\n<\/ul>\n","status":"ACTIVE","tags":["winter","outer wear"],"hasOnlyDefaultVariant":false,"variantsCount":{"count":2},"priceRangeV2":{"minVariantPrice":{"amount":"149.00"}},"mf_custom_care":{"value":"Wash cold\n  - inside out\n  - no tumble\n","type":"multi_line_text_field"},"mf_custom_rating":{"value":"4.50","type":"number_decimal"},"mf_custom_sizes":{"value":"[38,40]","type":"list.number_integer"},"mf_custom_gift":{"value":"true","type":"boolean"}})"
    "\n"
    R"({"id":"gid:\/\/shopify\/ProductVariant\/11","sku":"PK-S","price":"149.00","compareAtPrice":"199.90","taxable":true,"selectedOptions":[{"name":"Size","value":"S"},{"name":"Color","value":"Black"}],"inventoryItem":{"tracked":true,"measurement":{"weight":{"value":1.5,"unit":"KILOGRAMS"}}},"mf_custom_pack":{"value":"1","type":"number_integer"},"__parentId":"gid:\/\/shopify\/Product\/1"})"
    "\n"
    R"({"id":"gid:\/\/shopify\/ProductVariant\/12","sku":"PK-M","price":"159.50","compareAtPrice":null,"taxable":true,"selectedOptions":[{"name":"Size","value":"M"},{"name":"Color","value":"Black"}],"inventoryItem":{"tracked":true,"measurement":{"weight":{"value":2.0,"unit":"KILOGRAMS"}}},"mf_custom_pack":{"value":"2","type":"number_integer"},"__parentId":"gid:\/\/shopify\/Product\/1"})"
    "\n"
    R"({"id":"gid:\/\/shopify\/MediaImage\/71","__typename":"MediaImage","image":{"url":"https:\/\/cdn.shopify.com\/s\/files\/parka.jpg","altText":"Parka"},"__parentId":"gid:\/\/shopify\/Product\/1"})"
    "\n"
    R"({"id":"gid:\/\/shopify\/Product\/2","handle":"scarf","title":"  Scarf  ","vendor":"North Co","descriptionHtml":"<p>Soft<\/p>\n","status":"DRAFT","tags":[],"hasOnlyDefaultVariant":false,"variantsCount":{"count":2},"priceRangeV2":{"minVariantPrice":{"amount":"20.00"}}})"
    "\n"
    R"({"id":"gid:\/\/shopify\/ProductVariant\/21","sku":"SC-R","price":"20.00","compareAtPrice":null,"taxable":false,"selectedOptions":[{"name":"Color","value":"Red"}],"inventoryItem":{"tracked":false,"measurement":{"weight":{"value":0.25,"unit":"POUNDS"}}},"__parentId":"gid:\/\/shopify\/Product\/2"})"
    "\n"
    R"({"id":"gid:\/\/shopify\/ProductVariant\/22","sku":"SC-B","price":"20.00","compareAtPrice":null,"taxable":false,"selectedOptions":[{"name":"Color","value":"Blue"}],"inventoryItem":{"tracked":false,"measurement":{"weight":{"value":0.25,"unit":"POUNDS"}}},"__parentId":"gid:\/\/shopify\/Product\/2"})"
    "\n";

// Each column here becomes a cell of the downloaded file, and the plans can only send what has a
// column. The result lines also hold "tracked", for example, but no column asks for it, so
// parka_input has no such key. A metafield column added here needs its type in product_plan as
// well.
const std::vector<std::string> kProductColumns = {"handle",
                                                  "title",
                                                  "description",
                                                  "vendor",
                                                  "status",
                                                  "variantsCount",
                                                  "tags",
                                                  "option1Name",
                                                  "option1Value",
                                                  "option2Name",
                                                  "option2Value",
                                                  "price",
                                                  "compareAtPrice",
                                                  "sku",
                                                  "taxable",
                                                  "weight",
                                                  "weightUnit",
                                                  "metafields.custom.care",
                                                  "metafields.custom.rating",
                                                  "metafields.custom.sizes",
                                                  "metafields.custom.gift",
                                                  "variantMetafields.custom.pack"};

// "winter" has no rule set and one product line under it; "cheap" has a price rule and no product
// lines. Between them they fill both the products and the rules column.
const char* const kCollectionResult =
    R"({"id":"gid:\/\/shopify\/Collection\/5","handle":"winter","title":"Winter","descriptionHtml":"<p>Cold days<\/p>\n","sortOrder":"BEST_SELLING","templateSuffix":"","ruleSet":null})"
    "\n"
    R"({"id":"gid:\/\/shopify\/Product\/1","handle":"parka","__parentId":"gid:\/\/shopify\/Collection\/5"})"
    "\n"
    R"({"id":"gid:\/\/shopify\/Collection\/6","handle":"cheap","title":"Cheap","descriptionHtml":"","sortOrder":"PRICE_ASC","ruleSet":{"appliedDisjunctively":false,"rules":[{"column":"VARIANT_PRICE","relation":"LESS_THAN","condition":"25.00","conditionObject":null}]}})"
    "\n";

// templateSuffix is in the first result line but not among these columns, which is why the winter
// input expected further down doesn't carry it.
const std::vector<std::string> kCollectionColumns = {"handle", "title", "descriptionHtml", "sortOrder",
                                                     "type",   "rules", "products"};

// What a spreadsheet does to a file it saves, one kind at a time.
std::string strip_fraction_zeros(const std::string& cell) {
  // Digits are required on both sides of the point, so "38", "[38,40]" and ".5" are left as they
  // are. It is static so that the pattern is built once and not again for each cell.
  static const std::regex number(R"(-?[0-9]+\.[0-9]+)");
  // regex_match has to match the whole cell, so a number inside a description, a rule or a list is
  // not touched.
  if (!std::regex_match(cell, number)) return cell;
  // The match guarantees a point in the cell, so the loop below stops there at the latest: it
  // can't empty the string or eat zeros of the whole part. "20.00" becomes "20." and "4.50"
  // becomes "4.5".
  std::string out = cell;
  while (out.back() == '0') out.pop_back();
  // Only a fraction made of zeros alone leaves the point at the end: "149.00" is "149." by now and
  // ends as "149", while "159.5" keeps its point.
  if (out.back() == '.') out.pop_back();
  return out;
}

// Adds two columns without a name at the right end. Each row grows by the same two cells, so rows
// and headers keep the same width relative to each other.
void trailing_empty_columns(Csv& csv) {
  csv.headers.insert(csv.headers.end(), {"", ""});
  for (auto& r : csv.rows) r.insert(r.end(), {"", ""});
}
// Takes a column out and puts it back at index `to`, counted after the removal. For a column that
// stood left of `to`, the one formerly at `to` has moved one place left by then, so the moved
// column lands just behind it: "title" moved to the index of COMMAND ends up right after COMMAND.
void moved_column(Csv& csv, const std::string& name, std::size_t to) {
  // The old position is looked up once, before the headers change. Looked up again after the
  // headers have moved, the name would give the new position and the rows would lose the wrong
  // cell.
  std::size_t from = csv.col(name);
  auto move = [&](std::vector<std::string>& v) {
    // A row too short to reach the column is padded with empty cells so that v[from] exists. The
    // max keeps a longer row from being cut.
    v.resize(std::max(v.size(), from + 1));
    std::string cell = v[from];
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(from));
    // Erasing made the row one shorter, so `to` may now lie past its end; min turns that into an
    // append. With five cells and `to` at 9, four remain and the cell goes in at 4.
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(std::min(to, v.size())), cell);
  };
  // Headers and rows go through the same move with the same two positions, which keeps each cell
  // under its own name.
  move(csv.headers);
  for (auto& r : csv.rows) move(r);
}
// Turns each line feed inside a cell into CR LF. It expects bare line feeds and must run once per
// file: a second run would turn "\r\n" into "\r\r\n".
void crlf_in_cells(Csv& csv) {
  for (auto& r : csv.rows)
    for (auto& c : r) c = std::regex_replace(c, std::regex("\n"), "\r\n");
}
// Each cell is tried, whatever its column, since a spreadsheet goes by how a cell looks. A SKU
// such as "1.10" would become "1.1" too, so fixture text that must survive shouldn't look like a
// decimal.
void reformatted_numbers(Csv& csv) {
  for (auto& r : csv.rows)
    for (auto& c : r) c = strip_fraction_zeros(c);
}
// Changes a cell only when it is exactly "true" or "false", which covers the taxable column and
// the gift metafield. The same word inside a longer text stays in lower case.
void upper_case_booleans(Csv& csv) {
  for (auto& r : csv.rows)
    for (auto& c : r)
      if (c == "true" || c == "false") c = c == "true" ? "TRUE" : "FALSE";
}
// Applies the changes above to one file, each of them once. Product and collection files can both
// go through it because both have a title and a COMMAND column, the two names it looks up.
void everything_a_spreadsheet_does(Csv& csv) {
  reformatted_numbers(csv);
  upper_case_booleans(csv);
  crlf_in_cells(csv);
  moved_column(csv, "title", csv.col("COMMAND"));
  trailing_empty_columns(csv);
}

// The file as an export from before the second fingerprint form wrote it: the same cells, with the
// first form's hash over the data cells in header order (then ORDER on product files).
void first_form_hashes(Csv& csv, bool product_file) {
  // Data columns are found by leaving out the five named below, so a column without a name would
  // be hashed as data too. Call this on a file as downloaded, with each row as wide as the
  // headers, since r[i] isn't checked. Cells edited afterwards no longer match the stored hash,
  // which is how the tests make a changed row.
  for (auto& r : csv.rows) {
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < csv.headers.size(); ++i) {
      const std::string& h = csv.headers[i];
      if (h != "TYPE" && h != "ORDER" && h != "id" && h != "HASH" && h != "COMMAND") fields.push_back(r[i]);
    }
    // ORDER is skipped in the loop and appended here, so it is hashed last wherever its column
    // stands.
    if (product_file) fields.push_back(r[csv.col("ORDER")]);
    r[csv.col("HASH")] = velmorada::csv::row_hash(fields).value();
  }
}

// Plans a product file against fixed definitions: one type for each metafield column in
// kProductColumns, four on the product and one on the variant. These types come back in the "type"
// fields of parka_metafields, so the two have to agree.
Json product_plan(const Csv& csv) {
  return run_command("build_import_plan",
                     {{"headers", csv.headers},
                      {"rows", csv.rows},
                      {"productMetafieldDefs", definitions(Json{
                                                   {"custom.care", "multi_line_text_field"},
                                                   {"custom.rating", "number_decimal"},
                                                   {"custom.sizes", "list.number_integer"},
                                                   {"custom.gift", "boolean"},
                                               })},
                      {"variantMetafieldDefs", definitions(Json{{"custom.pack", "number_integer"}})},
                      {"metaobjectLabels", Json::array()},
                      {"categoryLabels", Json::array()},
                      {"variantProducts", Json::array()}});
}

// The store side given here already has the parka as a member of "winter", just as the downloaded
// file does. That is why the tests can expect an empty membership list as long as the products
// cell isn't edited.
Json collection_plan(const Csv& csv) {
  return run_command(
      "build_collection_import_plan",
      {{"headers", csv.headers},
       {"rows", csv.rows},
       {"collectionMetafieldDefs", Json::array()},
       {"productDefs", Json::array()},
       {"variantDefs", Json::array()},
       {"metaobjectLabels", Json::array()},
       {"productHandles", Json::array({{{"handle", "parka"}, {"gid", "gid://shopify/Product/1"}}})},
       {"collectionMembers",
        Json::array({{{"collectionId", "gid://shopify/Collection/5"}, {"productIds", {"gid://shopify/Product/1"}}}})}});
}

// `unchanged` counts products, not lines, on a product file: six rows of two products give 2. The
// plan is const, so indexing can't add a key; each name in `parts` must be one the plan holds,
// with null when there is nothing to do.
void expect_nothing_planned(const Json& plan, std::size_t unchanged, const std::vector<const char*>& parts) {
  EXPECT_EQ(plan["skippedUnchangedRows"], unchanged);
  for (const char* part : parts) EXPECT_TRUE(plan[part].is_null()) << part << ": " << plan[part].dump();
  EXPECT_EQ(plan["coercionErrors"], Json::array());
  EXPECT_EQ(plan["guardWarnings"], Json::array());
}

// The two commands name their parts differently, hence two lists. Membership is not in the
// collection list because it is an empty array, not null, when nothing changes; the tests check it
// separately.
const std::vector<const char*> kProductParts = {"upsert", "delete", "variantDelete", "metafields"};
const std::vector<const char*> kCollectionParts = {"create", "update", "delete"};

TEST(SpreadsheetResave, EachKindOfResavePlansNothingAndAnEditStillPlansItsProduct) {
  const Csv exported = download(kProductResult, kProductColumns, true);
  // Two products and four variants make six rows; the image line of the result file gets no row of
  // its own.
  ASSERT_EQ(exported.rows.size(), 6u);
  // Makes sure the download carries the second hash form. With the first form the resaves below
  // would be compared by other rules, and the test would no longer be about what it claims.
  ASSERT_TRUE(exported.rows[0][exported.col("HASH")].starts_with(velmorada::csv::kRowHashV2Prefix));

  // std::function lets plain functions and lambdas with extra arguments, such as the column moves,
  // stand in one list.
  struct Kind {
    const char* name;
    std::function<void(Csv&)> resave;
  };
  // The two moves go in opposite directions, the price to the very front and a metafield to the
  // far end by COMMAND, so neither data cells nor metafields may be tied to a position.
  const std::vector<Kind> kinds = {
      {"trailing empty columns", trailing_empty_columns},
      {"moved column", [](Csv& c) { moved_column(c, "price", 0); }},
      {"moved metafield column", [](Csv& c) { moved_column(c, "metafields.custom.rating", c.col("COMMAND")); }},
      {"CRLF in cells", crlf_in_cells},
      {"reformatted numbers", reformatted_numbers},
      {"upper-case booleans", upper_case_booleans},
      {"a column with a name but no cells",
       [](Csv& c) {
         // Unlike the trailing columns this one has a name that is no product field, and empty
         // cells under it. It must neither count as a change nor raise a warning.
         c.headers.push_back("notes");
         for (auto& r : c.rows) r.push_back("");
       }},
      {"all of them", everything_a_spreadsheet_does},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    // Each kind starts from a fresh copy, so no resave builds on an earlier one and a failure
    // belongs to the kind named in the trace.
    Csv csv = exported;
    k.resave(csv);
    // The resaved file has to plan nothing before the price is edited; otherwise the single
    // product planned below could owe its place to the resave.
    expect_nothing_planned(product_plan(csv), 2, kProductParts);

    // A change of value is still a change: the scarf's red variant now costs 20.50.
    csv.at("gid://shopify/ProductVariant/21", "price") = "20.50";
    // The HASH cell is left as exported, so the new price no longer fits it. The scarf is planned
    // and the parka is the one product still skipped.
    Json plan = product_plan(csv);
    EXPECT_EQ(plan["skippedUnchangedRows"], 1);
    EXPECT_EQ(plan["upsertProductCount"], 1);
    auto lines = lines_of(plan["upsert"]["jsonl"]);
    // Stops the test here when the count is off, because the checks below index lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["identifier"]["id"], "gid://shopify/Product/2");
    // The red variant is the scarf's first row, so it is at index 0 of the variants.
    EXPECT_EQ(lines[0]["input"]["variants"][0]["price"], "20.50");
  }
}

TEST(SpreadsheetResave, CollectionsResavedPlanNothing) {
  const Csv exported = download(kCollectionResult, kCollectionColumns, false, "COLLECTION");
  // Two collections give two rows: the product line under "winter" goes into that collection's
  // row, not into one of its own.
  ASSERT_EQ(exported.rows.size(), 2u);
  // The list deduces one function type, so only functions taking just a Csv& fit in it. The column
  // move and the upper-case booleans are reached through the combined resave.
  for (auto resave : {trailing_empty_columns, crlf_in_cells, reformatted_numbers, everything_a_spreadsheet_does}) {
    Csv csv = exported;
    resave(csv);
    expect_nothing_planned(collection_plan(csv), 2, kCollectionParts);
    EXPECT_EQ(collection_plan(csv)["membership"], Json::array());
  }
}

TEST(SpreadsheetResave, FilesWithTheFirstHashFormCompareAsTheyAlwaysDid) {
  Csv old_file = download(kProductResult, kProductColumns, true);
  // Replaces the second-form hashes while the cells are still as downloaded, so the file has to
  // compare as unchanged under the first form.
  first_form_hashes(old_file, true);
  expect_nothing_planned(product_plan(old_file), 2, kProductParts);

  // The first form is taken over the cells as written and in header order, so what changed the
  // cells changes the rows it touched, and nothing else.
  Csv resaved = old_file;
  // The store's 159.50 written as 159.5 is the same amount but different text. The second form
  // ignores that, as the first test shows; the first form sees it, so the parka is planned and
  // only the scarf is skipped.
  resaved.at("gid://shopify/ProductVariant/12", "price") = "159.5";
  Json plan = product_plan(resaved);
  EXPECT_EQ(plan["skippedUnchangedRows"], 1);
  EXPECT_EQ(plan["upsertProductCount"], 1);

  Csv collections = download(kCollectionResult, kCollectionColumns, false, "COLLECTION");
  // Passing false leaves ORDER out of the hash. The title is edited only after this call; hashing
  // later would take in the new title and hide the change.
  first_form_hashes(collections, false);
  expect_nothing_planned(collection_plan(collections), 2, kCollectionParts);
  collections.at("gid://shopify/Collection/6", "title") = "Cheaper";
  EXPECT_EQ(collection_plan(collections)["updateCount"], 1);
}

// The parka's productSet input from the re-saved file: the store's values, numbers as the
// spreadsheet wrote them (the same amounts), text as the store holds it.
Sorted parka_input() {
  // Option values are listed once each in the order the rows bring them: Size has S and M, Color
  // has Black once although both variants use it. The second variant has no compareAtPrice because
  // the store has null there. The tests change this value by index, so variants and options must
  // keep their order.
  return Sorted::parse(R"({
    "descriptionHtml":"<p>Warm</p>\n<ul>\n  <li>Down</li>\n</ul>\n","handle":"parka","status":"ACTIVE",
    "tags":["winter","outer wear"],"title":"Parka","vendor":"North Co",
    "productOptions":[{"name":"Size","position":1,"values":[{"name":"S"},{"name":"M"}]},
                      {"name":"Color","position":2,"values":[{"name":"Black"}]}],
    "variants":[
      {"compareAtPrice":"199.9","id":"gid://shopify/ProductVariant/11",
       "inventoryItem":{"measurement":{"weight":{"unit":"KILOGRAMS","value":1.5}}},
       "optionValues":[{"name":"S","optionName":"Size"},{"name":"Black","optionName":"Color"}],
       "position":1,"price":"149","sku":"PK-S","taxable":true},
      {"id":"gid://shopify/ProductVariant/12",
       "inventoryItem":{"measurement":{"weight":{"unit":"KILOGRAMS","value":2.0}}},
       "optionValues":[{"name":"M","optionName":"Size"},{"name":"Black","optionName":"Color"}],
       "position":2,"price":"159.5","sku":"PK-M","taxable":true}]})");
}

// The parka's metafields step: the product's four, then each variant's pack count.
std::vector<Sorted> parka_metafields() {
  // One entry for each owner, since each becomes its own line of the metafields file. The edits
  // address them by index: 0 is the product, with care, rating, sizes and gift at 0 to 3, and 1
  // and 2 are the small and medium variants.
  return {Sorted::parse(R"({"metafields":[
            {"key":"care","namespace":"custom","ownerId":"gid://shopify/Product/1","type":"multi_line_text_field",
             "value":"Wash cold\n  - inside out\n  - no tumble\n"},
            {"key":"rating","namespace":"custom","ownerId":"gid://shopify/Product/1","type":"number_decimal",
             "value":"4.5"},
            {"key":"sizes","namespace":"custom","ownerId":"gid://shopify/Product/1","type":"list.number_integer",
             "value":"[38,40]"},
            {"key":"gift","namespace":"custom","ownerId":"gid://shopify/Product/1","type":"boolean",
             "value":"true"}]})"),
          Sorted::parse(R"({"metafields":[{"key":"pack","namespace":"custom",
             "ownerId":"gid://shopify/ProductVariant/11","type":"number_integer","value":"1"}]})"),
          Sorted::parse(R"({"metafields":[{"key":"pack","namespace":"custom",
             "ownerId":"gid://shopify/ProductVariant/12","type":"number_integer","value":"2"}]})")};
}

TEST(SpreadsheetResave, RoundTripEditsOneCellOfEachKindAndSendsExactlyThat) {
  Csv resaved = download(kProductResult, kProductColumns, true);
  everything_a_spreadsheet_does(resaved);
  // With this holding, whatever the loop below finds in a plan comes from its one edit and not
  // from the resave.
  expect_nothing_planned(product_plan(resaved), 2, kProductParts);

  const std::string parka = "gid://shopify/Product/1";
  const std::string small = "gid://shopify/ProductVariant/11";
  const std::string medium = "gid://shopify/ProductVariant/12";
  // One edited cell with its expected effect. `value` is what a user would type or the spreadsheet
  // would save; the two functions turn the unedited expectation into the edited one.
  struct Edit {
    const char* name;
    std::string row_id;
    std::string column;
    std::string value;
    std::function<void(Sorted&)> input;                    // the parka's input after the edit
    std::function<void(std::vector<Sorted>&)> metafields;  // its metafields step after the edit
  };
  // Functions that do nothing stand for "this part stays the same". An empty std::function would
  // throw when the loop calls it.
  auto same_input = [](Sorted&) {};
  auto same_metafields = [](std::vector<Sorted>&) {};
  // Cell and expectation differ wherever the planner has to convert: CR LF is sent as a line feed,
  // "draft" as "DRAFT", "Grams" as "GRAMS", "38, 40, 42" as "[38,40,42]". The padded title is the
  // opposite case, where the spaces must be kept.
  const std::vector<Edit> edits = {
      {"padded title", parka, "title", "  Parka  ", [](Sorted& in) { in["title"] = "  Parka  "; }, same_metafields},
      {"description with its final newline", parka, "description", "<p>Warmer</p>\r\n",
       [](Sorted& in) { in["descriptionHtml"] = "<p>Warmer</p>\n"; }, same_metafields},
      {"status in lower case", parka, "status", "draft", [](Sorted& in) { in["status"] = "DRAFT"; }, same_metafields},
      {"tags", parka, "tags", R"(["winter"])", [](Sorted& in) { in["tags"] = Sorted::array({"winter"}); },
       same_metafields},
      {"variant price", medium, "price", "155", [](Sorted& in) { in["variants"][1]["price"] = "155"; },
       same_metafields},
      {"weight", small, "weight", "1.75",
       [](Sorted& in) { in["variants"][0]["inventoryItem"]["measurement"]["weight"]["value"] = 1.75; },
       same_metafields},
      {"weight unit by its name", small, "weightUnit", "Grams",
       [](Sorted& in) { in["variants"][0]["inventoryItem"]["measurement"]["weight"]["unit"] = "GRAMS"; },
       same_metafields},
      {"option value", medium, "option1Value", "Medium",
       [](Sorted& in) {
         // A renamed option value shows in two places: on the variant, and below in the product's
         // list of values. Only the medium variant used M, so M is replaced and the list becomes
         // S, Medium, not S, M, Medium.
         in["variants"][1]["optionValues"][0]["name"] = "Medium";
         in["productOptions"][0]["values"][1]["name"] = "Medium";
       },
       same_metafields},
      {"multi-line metafield", parka, "metafields.custom.care", "Wash cold\r\n  - by hand\r\n", same_input,
       [](std::vector<Sorted>& m) { m[0]["metafields"][0]["value"] = "Wash cold\n  - by hand\n"; }},
      {"decimal metafield", parka, "metafields.custom.rating", "4.75", same_input,
       [](std::vector<Sorted>& m) { m[0]["metafields"][1]["value"] = "4.75"; }},
      {"number list metafield", parka, "metafields.custom.sizes", "38, 40, 42", same_input,
       [](std::vector<Sorted>& m) { m[0]["metafields"][2]["value"] = "[38,40,42]"; }},
      {"boolean metafield", parka, "metafields.custom.gift", "FALSE", same_input,
       [](std::vector<Sorted>& m) { m[0]["metafields"][3]["value"] = "false"; }},
      {"variant metafield", medium, "variantMetafields.custom.pack", "3", same_input,
       [](std::vector<Sorted>& m) { m[2]["metafields"][0]["value"] = "3"; }},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    Csv csv = resaved;
    // The cell is found by row id and column name, so it doesn't matter that the resave moved the
    // title and added columns.
    csv.at(e.row_id, e.column) = e.value;
    Json plan = product_plan(csv);
    // Only the parka is edited, so the scarf is the one product skipped.
    EXPECT_EQ(plan["skippedUnchangedRows"], 1);
    EXPECT_EQ(plan["coercionErrors"], Json::array());
    EXPECT_EQ(plan["guardWarnings"], Json::array());
    for (const char* part : {"delete", "variantDelete"}) EXPECT_TRUE(plan[part].is_null()) << part;

    Sorted want = parka_input();
    e.input(want);
    auto lines = lines_of(plan["upsert"]["jsonl"]);
    ASSERT_EQ(lines.size(), 1u);
    // The whole line is compared, not just the edited field, so a value lost or added anywhere
    // else in the product fails as well.
    EXPECT_EQ(lines[0], Sorted({{"identifier", {{"id", parka}}}, {"input", want}}));

    std::vector<Sorted> want_metafields = parka_metafields();
    e.metafields(want_metafields);
    // Checked for each edit, even one that touches no metafield: once the parka is planned, all
    // its metafields and those of both variants are sent.
    EXPECT_EQ(lines_of(plan["metafields"]["jsonl"]), want_metafields);
  }
}

TEST(SpreadsheetResave, RoundTripCollectionEditsSendExactlyThem) {
  Csv resaved = download(kCollectionResult, kCollectionColumns, false, "COLLECTION");
  everything_a_spreadsheet_does(resaved);
  expect_nothing_planned(collection_plan(resaved), 2, kCollectionParts);

  // What is sent for "winter" before an edit, with the description back to a plain line feed. The
  // product list isn't part of it, as the plan reports membership separately.
  const char* winter_input =
      R"({"descriptionHtml":"<p>Cold days</p>\n","handle":"winter","id":"gid://shopify/Collection/5",
          "sortOrder":"BEST_SELLING","title":"Winter"})";
  struct Edit {
    const char* name;
    std::string row_id;
    std::string column;
    std::string value;
    std::function<void(Sorted&)> input;
  };
  // A sort order may be typed as words or in lower case and is sent as the platform's constant:
  // "Price desc" gives PRICE_DESC. The title keeps its outer spaces.
  const std::vector<Edit> edits = {
      {"sort order as words", "gid://shopify/Collection/5", "sortOrder", "Price desc",
       [](Sorted& in) { in["sortOrder"] = "PRICE_DESC"; }},
      {"sort order in lower case", "gid://shopify/Collection/5", "sortOrder", "alpha_asc",
       [](Sorted& in) { in["sortOrder"] = "ALPHA_ASC"; }},
      {"padded title", "gid://shopify/Collection/5", "title", " Winter ", [](Sorted& in) { in["title"] = " Winter "; }},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    Csv csv = resaved;
    csv.at(e.row_id, e.column) = e.value;
    Json plan = collection_plan(csv);
    // All edits are on "winter", so "cheap" with its rule stays the one collection skipped.
    EXPECT_EQ(plan["skippedUnchangedRows"], 1);
    EXPECT_EQ(plan["coercionErrors"], Json::array());
    auto lines = lines_of(plan["update"]["jsonl"]);
    ASSERT_EQ(lines.size(), 1u);
    // Parsed anew for each edit, so that one edit's change doesn't leak into the next expectation.
    Sorted want = Sorted::parse(winter_input);
    e.input(want);
    // A collection line has its id inside the input, unlike a product line, which names it in a
    // separate identifier.
    EXPECT_EQ(lines[0], Sorted({{"input", want}}));
    EXPECT_EQ(plan["membership"], Json::array());
  }
}

}  // namespace
