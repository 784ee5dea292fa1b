// Enum, number and text cells on their way into the lines: an enum cell is matched to the schema's
// values whatever its letter case and separators, a number cell that is no number is refused before
// anything is sent (naming its row and column), and text goes exactly as the user left it.
#include <gtest/gtest.h>

#include <map>

#include "plan_fixture.hpp"

namespace {

using namespace plan_fixture;

// Column names here are the only ones product_plan reads back out of its map, in this order, so a
// test that misspells a column would have its cell left out of the row without any complaint.
const std::vector<std::string> kProductHeaders = {
    "title",          "handle", "description", "vendor",     "status",  "price",
    "compareAtPrice", "cost",   "weight",      "weightUnit", "taxable", "metafields.custom.note",
    "TYPE",           "ORDER",  "id",          "COMMAND"};

// One new product on one row, with `cells` in place of the defaults.
Json product_plan(const std::map<std::string, std::string>& cells) {
  // The smallest row that plans a create. Assigning over these entries lets a test replace a
  // default such as the title as well as fill a blank column.
  std::map<std::string, std::string> row = {{"title", "Tee"}, {"TYPE", "PRODUCT"}, {"COMMAND", "CREATE"}};
  for (const auto& [k, v] : cells) row[k] = v;
  std::vector<std::string> r;
  // Indexing the map gives an empty string for a column nobody set, so the row has a cell under
  // each of the 16 headers.
  for (const auto& h : kProductHeaders) r.push_back(row[h]);
  // Every definition list is present even when empty. The plan is given a single data row, which
  // the messages call row 2 because the header counts as row 1.
  return run_command("build_import_plan",
                     {{"headers", kProductHeaders},
                      {"rows", Table{r}},
                      {"productMetafieldDefs", definitions(Json{{"custom.note", "multi_line_text_field"}})},
                      {"variantMetafieldDefs", Json::array()},
                      {"metaobjectLabels", Json::array()},
                      {"categoryLabels", Json::array()},
                      {"variantProducts", Json::array()}});
}

// The value at `pointer` in the product's one line.
Sorted sent(const Json& plan, const std::string& pointer) {
  // Anything but exactly one line gives "no line", which differs from "absent", so a failure shows
  // whether the product vanished or only the field did.
  auto lines = lines_of(plan["upsert"]["jsonl"]);
  if (lines.size() != 1) return Sorted("no line");
  // The default comes back only when the pointer leads nowhere. A field written as null would
  // return null and so would not pass for "absent".
  return lines[0].value(Sorted::json_pointer(pointer), Sorted("absent"));
}

// One row of the table has one of three shapes. An accepted cell has a pointer and value and no
// error; a dropped field has a pointer, the value "absent" and an error; a skipped product has an
// empty pointer and an error, and its value is not looked at.
struct CellCase {
  std::string column;
  std::string cell;
  std::string pointer;  // where the value lands in the line (when accepted)
  Sorted value;         // what it lands as
  std::string error;    // the message when refused
};

// Refusals come in two strengths. A bad status or amount drops the whole product, while a bad
// weight, unit or taxable cell drops only that field and the product still goes out.
TEST(TypedCells, ProductEnumAndNumberCellsAreNormalisedOrRefusedWithTheirRowAndColumn) {
  // Accepted cases append /unit or /value to this. Refused ones look at the whole object, which
  // proves that a bad unit does not leave a lone value behind, nor a bad value a lone unit.
  const std::string weight = "/input/variants/0/inventoryItem/measurement/weight";
  const std::string skipped = "; product skipped";
  // Amounts stay text, so "49.00" keeps its zeros and " 49 " loses only its blanks, while a weight
  // of "0.5" becomes the number 0.5. "1e400" is refused in both kinds of column, being beyond the
  // range of a double and not plain digits. "12." shows that a decimal point needs digits after
  // it, and "1,50" that a comma is not one.
  const std::vector<CellCase> cases = {
      {"status", "draft", "/input/status", "DRAFT", ""},
      {"status", " Archived ", "/input/status", "ARCHIVED", ""},
      {"status", "unlisted", "/input/status", "UNLISTED", ""},
      {"status", "live", "", nullptr,
       "product \"Tee\": row 2, column `status`: \"live\" is not a product status (ACTIVE, ARCHIVED, DRAFT, "
       "UNLISTED); product skipped"},
      {"weightUnit", "kg", weight + "/unit", "KILOGRAMS", ""},
      {"weightUnit", "Pounds", weight + "/unit", "POUNDS", ""},
      {"weightUnit", "ounces", weight + "/unit", "OUNCES", ""},
      {"weightUnit", "stone", weight, "absent",
       "weight: row 2, column `weightUnit`: \"stone\" is not a weight unit (kg, g, lb, oz, or KILOGRAMS, GRAMS, "
       "POUNDS, OUNCES); weight not written"},
      {"weight", "0.5", weight + "/value", 0.5, ""},
      {"weight", "NaN", weight, "absent",
       "weight: row 2, column `weight`: \"NaN\" is not a valid number; weight not written"},
      {"weight", "1e400", weight, "absent",
       "weight: row 2, column `weight`: \"1e400\" is not a valid number; weight not written"},
      {"weight", "-1", weight, "absent",
       "weight: row 2, column `weight`: \"-1\" is not a valid number; weight not written"},
      {"price", "49.00", "/input/variants/0/price", "49.00", ""},
      {"price", " 49 ", "/input/variants/0/price", "49", ""},
      {"price", "NaN", "", nullptr,
       "row 2, column `price`: \"NaN\" is not an amount (digits with an optional decimal point)" + skipped},
      {"price", "1e400", "", nullptr,
       "row 2, column `price`: \"1e400\" is not an amount (digits with an optional decimal point)" + skipped},
      {"price", "=1+1", "", nullptr,
       "row 2, column `price`: \"=1+1\" is not an amount (digits with an optional decimal point)" + skipped},
      {"price", "-5", "", nullptr,
       "row 2, column `price`: \"-5\" is not an amount (digits with an optional decimal point)" + skipped},
      {"compareAtPrice", "1,50", "", nullptr,
       "row 2, column `compareAtPrice`: \"1,50\" is not an amount (digits with an optional decimal point)" + skipped},
      {"cost", "12.", "", nullptr,
       "row 2, column `cost`: \"12.\" is not an amount (digits with an optional decimal point)" + skipped},
      {"taxable", "TRUE", "/input/variants/0/taxable", true, ""},
      {"taxable", "no", "/input/variants/0/taxable", false, ""},
      {"taxable", "maybe", "/input/variants/0/taxable", "absent",
       "row 2, column `taxable`: \"maybe\" is not true/false; taxable not written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column + "=" + c.cell);
    std::map<std::string, std::string> cells = {{c.column, c.cell}};
    // A weight needs both of its cells.
    if (c.column == "weight") cells["weightUnit"] = "kg";
    // The partner cell is always a valid one, so an error can only come from the cell under test.
    if (c.column == "weightUnit") cells["weight"] = "1";
    Json plan = product_plan(cells);
    // The whole array is compared, so an accepted cell must add no message and a refused one must
    // add exactly one.
    EXPECT_EQ(plan["coercionErrors"], c.error.empty() ? Json::array() : Json::array({c.error}));
    // Without a pointer there must be no upsert at all. With one, the line must exist even when an
    // error is expected: taxable "maybe" has to read "absent", and a skipped product would not
    // give that.
    if (c.pointer.empty()) EXPECT_TRUE(plan["upsert"].is_null());
    else EXPECT_EQ(sent(plan, c.pointer), c.value);
  }
}

// Only the handle loses its outer blanks here. Title, vendor, description and the note keep
// theirs, the final newline included.
TEST(TypedCells, TextIsSentAsTypedAndNamesAreTrimmed) {
  Json plan = product_plan({{"title", "  Tee  "},
                            {"handle", " tee "},
                            {"description", "<p>Soft</p>\n"},
                            {"vendor", "North Co "},
                            {"metafields.custom.note", "  indented\r\n    more\n"}});
  EXPECT_EQ(plan["coercionErrors"], Json::array());
  EXPECT_EQ(sent(plan, "/input/title"), "  Tee  ");
  EXPECT_EQ(sent(plan, "/input/handle"), "tee");
  EXPECT_EQ(sent(plan, "/input/descriptionHtml"), "<p>Soft</p>\n");
  EXPECT_EQ(sent(plan, "/input/vendor"), "North Co ");
  // A new product's metafields go with it; a CR LF from a spreadsheet is the LF it stood for.
  EXPECT_EQ(sent(plan, "/input/metafields/0/value"), "  indented\n    more\n");

  // A cell of blanks alone is an empty cell: nothing is written for it.
  plan = product_plan({{"vendor", "   "}});
  // "absent" also proves that the product itself is still sent, without its vendor.
  EXPECT_EQ(sent(plan, "/input/vendor"), "absent");
}

// Rows for these headers are written by position, so a new or moved column means changing every
// collection_plan call below.
const std::vector<std::string> kCollectionHeaders = {
    "title", "handle", "descriptionHtml", "sortOrder", "seoTitle", "TYPE", "ORDER", "id", "COMMAND"};

// Unlike product_plan this fills in no defaults: the caller gives all nine cells, TYPE and COMMAND
// included.
Json collection_plan(const std::vector<std::string>& row) {
  return run_command("build_collection_import_plan", {{"headers", kCollectionHeaders},
                                                      {"rows", Table{row}},
                                                      {"collectionMetafieldDefs", Json::array()},
                                                      {"productDefs", Json::array()},
                                                      {"variantDefs", Json::array()},
                                                      {"metaobjectLabels", Json::array()},
                                                      {"productHandles", Json::array()}});
}

TEST(TypedCells, CollectionSortOrderIsMatchedToTheSchemaOrRefused) {
  struct Case {
    std::string cell;
    std::optional<std::string> sent;
  };
  // Case, spaces, hyphens and outer blanks are ignored, so "Best selling" and "best-selling" both
  // become BEST_SELLING. The match must still be to a whole value: "PRICE" is refused although
  // PRICE_ASC and PRICE_DESC begin with it.
  const std::vector<Case> cases = {
      {"best_selling", "BEST_SELLING"},   {"Best selling", "BEST_SELLING"},
      {"best-selling", "BEST_SELLING"},   {"BEST_SELLING", "BEST_SELLING"},
      {" created_desc ", "CREATED_DESC"}, {"Alpha-Asc", "ALPHA_ASC"},
      {"best sold", std::nullopt},        {"PRICE", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    Json plan = collection_plan({"Winter", "winter", "", c.cell, "", "COLLECTION", "", "", "CREATE"});
    if (c.sent) {
      EXPECT_EQ(plan["coercionErrors"], Json::array());
      auto lines = lines_of(plan["create"]["jsonl"]);
      // Stops the test before lines[0] is read from an empty list.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0]["input"]["sortOrder"], *c.sent);
    } else {
      // A bad sort order costs the whole collection, not just the field, so nothing is left to
      // create.
      EXPECT_TRUE(plan["create"].is_null());
      EXPECT_EQ(plan["coercionErrors"],
                Json::array({"collection \"Winter\": row 2, column `sortOrder`: \"" + c.cell +
                             "\" is not a collection sort order (ALPHA_ASC, ALPHA_DESC, BEST_SELLING, CREATED, "
                             "CREATED_DESC, MANUAL, PRICE_ASC, PRICE_DESC); collection skipped"}));
    }
  }
}

TEST(TypedCells, CollectionTextIsSentAsTyped) {
  Json plan =
      collection_plan({" Winter ", " winter ", "<p>Cold</p>\r\n", "", "  Winter sale", "COLLECTION", "", "", "CREATE"});
  EXPECT_EQ(plan["coercionErrors"], Json::array());
  auto lines = lines_of(plan["create"]["jsonl"]);
  ASSERT_EQ(lines.size(), 1u);
  // Comparing the whole input also proves what is missing: the empty sortOrder cell leaves no key
  // behind. The handle is trimmed, CR LF becomes LF, and the title and SEO title keep their
  // blanks.
  EXPECT_EQ(lines[0]["input"], Sorted::parse(R"({"descriptionHtml":"<p>Cold</p>\n","handle":"winter",
      "seo":{"title":"  Winter sale"},"title":" Winter "})"));
}

}  // namespace
