// Metafield cells to the value texts the platform accepts, per type, and the metaobject label resolver.
#include <gtest/gtest.h>

#include "import_plan/metafield_coerce.hpp"

namespace {

using namespace velmorada::import_plan;

// Runs import cells through coerce_for_import and checks the exact text that comes out, either the
// converted value or the error message. One table covers the types, and each row goes in with or
// without the label resolver that store_labels builds, so the result of a metaobject label depends
// on both. The later tests take smaller pieces on their own: how labels are collected, when two
// entries make one ambiguous, how list cells are split, and how values are printed. Their results
// explain many of the table's messages, such as the cut at 40 characters or the 100.0 printed for
// 1e2.
const std::string kNotFound =
    " not found in this store. Create it in Shopify admin (Content → Metaobjects → pick the matching definition → Add "
    "entry), then click \"Sync now\" on this page and retry the import.";

// The entries are chosen so that each way a lookup can end has a label that reaches it, and the
// expected gids in the tables below depend on them. Changing a name or handle here changes what
// those rows should expect.
LabelResolver store_labels() {
  // Each row is a gid, a name and an optional handle. "Blue" is the name of entry 2 and the handle
  // of entry 3, so it stays ambiguous. "Teal" and "TEAL" differ only in case: an exact spelling
  // finds its own entry, while "tEaL" fits both. Entry 6 comes twice under one gid, which is no
  // conflict.
  return LabelResolver::from_rows({
      {"gid://shopify/Metaobject/1", "Red", "red-handle"},
      {"gid://shopify/Metaobject/2", "Blue", std::nullopt},
      {"gid://shopify/Metaobject/3", "Navy", "Blue"},  // a handle equal to another entry's name
      {"gid://shopify/Metaobject/4", "Teal", std::nullopt},
      {"gid://shopify/Metaobject/5", "TEAL", std::nullopt},
      {"gid://shopify/Metaobject/6", "  Olive  ", "olive"},
      {"gid://shopify/Metaobject/6", "Olive", std::nullopt},
      {"gid://shopify/Metaobject/7", "   ", std::nullopt},
  });
}

// One row of the table. Only one side is compared: a row with a value never has its message looked
// at, and a row without one must fail with exactly that message.
struct CoerceCase {
  std::string cell;
  std::string type;
  // True passes the shared resolver, false passes a null pointer. "Red" shows the difference: gid
  // 1 with it, a "no metaobject resolver was provided" message without it.
  bool resolver;
  std::optional<std::string> value;  // the value, or none when `message` is expected
  // Compared as a whole, not as a part of the text, so any change of wording or punctuation in a
  // message fails its row.
  std::string message;
};

TEST(CoerceForImport, EachTypeAcceptsWhatItShouldAndNamesTheProblemOtherwise) {
  // Longer than 40 characters on purpose, so the expected messages can show that only the first 40
  // characters of a bad gid are quoted.
  const std::string long_text(100, 'x');
  // Nesting of 100 levels must pass through unchanged, while 200 levels must be refused with the
  // same message as malformed JSON. The rows do not fix where between the two the limit lies.
  std::string deep_ok = std::string(100, '[') + std::string(100, ']');
  std::string deep_bad = std::string(200, '[') + std::string(200, ']');
  // Number lists are rewritten as JSON numbers but keep their digits: "1.50, 2, 00.25" becomes
  // [1.50,2,0.25], so leading zeros go, trailing zeros stay, and -0 keeps its sign. Objects come
  // back with sorted keys, which is why the link written url first is expected text first.
  const std::vector<CoerceCase> cases = {
      {"  ", "single_line_text_field", true, std::nullopt, "empty cell"},
      // Text is written as the user left it: padding, indentation and a final newline stay.
      {" any text ", "single_line_text_field", false, " any text ", ""},
      {"  first\n    indented\n", "multi_line_text_field", false, "  first\n    indented\n", ""},
      {" https://shop.test/a ", "url", false, "https://shop.test/a", ""},
      {"-12", "number_integer", false, "-12", ""},
      {"+12", "number_integer", false, std::nullopt, "not an integer: +12"},
      {"1.0", "number_integer", false, std::nullopt, "not an integer: 1.0"},
      {"1,000", "number_integer", false, std::nullopt, "not an integer: 1,000"},
      {"-", "number_integer", false, std::nullopt, "not an integer: -"},
      {"3", "number_decimal", false, "3", ""},
      {"-0.5", "number_decimal", false, "-0.5", ""},
      {"10.25", "number_decimal", false, "10.25", ""},
      {".5", "number_decimal", false, std::nullopt, "not a decimal: .5"},
      {"5.", "number_decimal", false, std::nullopt, "not a decimal: 5."},
      {"1e3", "number_decimal", false, std::nullopt, "not a decimal: 1e3"},
      {"+1", "number_decimal", false, std::nullopt, "not a decimal: +1"},
      {"1.2.3", "number_decimal", false, std::nullopt, "not a decimal: 1.2.3"},
      {" TRUE ", "boolean", false, "true", ""},
      {"False", "boolean", false, "false", ""},
      {"yes", "boolean", false, std::nullopt, "not a boolean: yes"},
      {R"({"amount":"5.00","currency_code":"EUR"})", "money", false, R"({"amount":"5.00","currency_code":"EUR"})", ""},
      {"5 EUR", "money", false, std::nullopt, "not valid JSON for money"},
      {"5", "money", false, "5", ""},
      {"[1] [2]", "json", false, std::nullopt, "not valid JSON for json"},
      {deep_ok, "json", false, deep_ok, ""},
      {deep_bad, "json", false, std::nullopt, "not valid JSON for json"},
      {R"({"value":2,"unit":"KILOGRAMS"})", "weight", false, R"({"value":2,"unit":"KILOGRAMS"})", ""},
      {"abc", "product_reference", false, std::nullopt, "not a gid: abc"},
      {long_text, "collection_reference", false, std::nullopt, "not a gid: " + std::string(40, 'x')},
      {"gid://shopify/Product/1", "product_reference", false, "gid://shopify/Product/1", ""},
      {"Red", "metaobject_reference", true, "gid://shopify/Metaobject/1", ""},
      {" red ", "metaobject_reference", true, "gid://shopify/Metaobject/1", ""},
      {"RED-HANDLE", "metaobject_reference", true, "gid://shopify/Metaobject/1", ""},
      // A label two entries share names both instead of claiming that none exists.
      {"Blue", "metaobject_reference", true, std::nullopt,
       "metaobject \"Blue\" is ambiguous: it is the name or handle of 2 entries (gid://shopify/Metaobject/2, "
       "gid://shopify/Metaobject/3); write the gid of the one you mean instead."},
      {"Teal", "metaobject_reference", true, "gid://shopify/Metaobject/4", ""},
      {"TEAL", "metaobject_reference", true, "gid://shopify/Metaobject/5", ""},
      {"tEaL", "metaobject_reference", true, std::nullopt,
       "metaobject \"tEaL\" is ambiguous: it is the name or handle of 2 entries (gid://shopify/Metaobject/4, "
       "gid://shopify/Metaobject/5); write the gid of the one you mean instead."},
      {"Olive", "metaobject_reference", true, "gid://shopify/Metaobject/6", ""},
      {"Red", "metaobject_reference", false, std::nullopt,
       "\"Red\" is not a gid and no metaobject resolver was provided"},
      {"gid://shopify/Metaobject/9", "metaobject_reference", false, "gid://shopify/Metaobject/9", ""},
      {"a, b", "list.single_line_text_field", false, R"(["a","b"])", ""},
      {R"(["a","b"])", "list.single_line_text_field", false, R"(["a","b"])", ""},
      {R"('["a","b"]')", "list.single_line_text_field", false, R"(["a","b"])", ""},
      {"[a, b]", "list.single_line_text_field", false, R"(["a","b"])", ""},
      {R"( "a" , 'b' )", "list.single_line_text_field", false, R"(["a","b"])", ""},
      {"[]", "list.single_line_text_field", false, std::nullopt, "empty list"},
      {",", "list.single_line_text_field", false, std::nullopt, "could not parse list cell"},
      {R"([{"url":"u","text":"t"}])", "list.link", false, R"([{"text":"t","url":"u"}])", ""},
      // Number lists hold numbers, whichever way the cell writes them.
      {"1, 2", "list.number_integer", false, "[1,2]", ""},
      {R"(["4", " 5"])", "list.number_integer", false, std::nullopt, "non-integer in list:  5"},
      {R"(["4","5"])", "list.number_integer", false, "[4,5]", ""},
      {"007, -0", "list.number_integer", false, "[7,-0]", ""},
      {"9007199254740991, 1", "list.number_integer", false, "[9007199254740991,1]", ""},
      {"1.50, 2, 00.25", "list.number_decimal", false, "[1.50,2,0.25]", ""},
      {"[1,2]", "list.number_integer", false, "[1,2]", ""},
      {"[1, 2.5]", "list.number_integer", false, std::nullopt, "non-integer in list: 2.5"},
      {"[1e2]", "list.number_integer", false, std::nullopt, "non-integer in list: 100.0"},
      {"[true]", "list.number_integer", false, std::nullopt, "non-integer in list: true"},
      {R"([1.5,"2"])", "list.number_decimal", false, "[1.5,2]", ""},
      {R"(["1e3"])", "list.number_decimal", false, std::nullopt, "non-decimal in list: 1e3"},
      {"gid://shopify/Product/1, x", "list.product_reference", false, std::nullopt, "list element is not a gid: x"},
      {"[5]", "list.variant_reference", false, std::nullopt, "list element is not a gid: 5"},
      {"[\"" + long_text + "\"]", "list.file_reference", false, std::nullopt,
       "list element is not a gid: " + std::string(40, 'x')},
      {"[1]", "list.metaobject_reference", true, std::nullopt,
       "expected string element in metaobject reference list, got number"},
      {"[null]", "list.metaobject_reference", true, std::nullopt,
       "expected string element in metaobject reference list, got null"},
      {R"([{"a":1}])", "list.metaobject_reference", true, std::nullopt,
       "expected string element in metaobject reference list, got object"},
      {"Red, gid://shopify/Metaobject/9", "list.metaobject_reference", true,
       R"(["gid://shopify/Metaobject/1","gid://shopify/Metaobject/9"])", ""},
      {"Red, Nope", "list.metaobject_reference", true, std::nullopt, "metaobject \"Nope\"" + kNotFound},
      {"Red, Blue", "list.metaobject_reference", true, std::nullopt,
       "metaobject \"Blue\" is ambiguous: it is the name or handle of 2 entries (gid://shopify/Metaobject/2, "
       "gid://shopify/Metaobject/3); write the gid of the one you mean instead."},
      {"Red", "list.metaobject_reference", false, std::nullopt,
       "list element \"Red\" is not a gid and no metaobject resolver was provided"},
  };
  // Lives outside the loop because the rows only receive its address.
  LabelResolver labels = store_labels();
  for (const auto& c : cases) {
    auto r = coerce_for_import(c.cell, c.type, c.resolver ? &labels : nullptr);
    // Names the row in a failure report. The cut at 60 keeps the 400 brackets of deep_bad from
    // filling it.
    SCOPED_TRACE(c.type + " <- " + c.cell.substr(0, 60));
    if (c.value) {
      // An ASSERT, since reading *r below is only valid when there is a value. It also ends the
      // test at the first such failure, so later rows are not run. The error text is read only
      // when the check fails, when there is one.
      ASSERT_TRUE(r.has_value()) << r.error().text;
      EXPECT_EQ(*r, *c.value);
    } else {
      ASSERT_FALSE(r.has_value()) << *r;
      EXPECT_EQ(r.error().text, c.message);
    }
  }
}

TEST(LabelResolver, EmptyLabelsAreIgnoredAndAnEmptyListHoldsNothing) {
  EXPECT_TRUE(LabelResolver::from_rows({}).empty());
  // Here the handle is present but empty, unlike the missing handle of entry 7 in store_labels.
  // Neither it nor the blank name may become a label, so the gid alone leaves the resolver empty.
  LabelResolver blank = LabelResolver::from_rows({{"gid://shopify/Metaobject/1", "  ", std::string("")}});
  EXPECT_TRUE(blank.empty());
  // Entry 7 has a blank name; if that were kept as a label, a blank query could find it.
  EXPECT_EQ(store_labels().resolve("   "), std::nullopt);
}

// The steps share one map and build on each other, so their order matters.
TEST(InsertHit, SameGidKeepsTheLabelADifferentOneMakesItAmbiguousForGood) {
  HitMap map;
  insert_hit(map, "x", "g1");
  // An entry whose name and handle are the same label arrives twice with one gid, and must not
  // conflict with itself.
  insert_hit(map, "x", "g1");
  EXPECT_EQ(map.at("x"), Hit(std::string("g1")));
  insert_hit(map, "x", "g2");
  // The gids stand in the order they came in, the order in which the ambiguity messages list them.
  EXPECT_EQ(map.at("x"), Hit(Ambiguous{{"g1", "g2"}}));
  // A gid already listed is neither repeated nor able to settle the label again.
  insert_hit(map, "x", "g1");
  EXPECT_EQ(map.at("x"), Hit(Ambiguous{{"g1", "g2"}}));
  insert_hit(map, "x", "g3");
  EXPECT_EQ(map.at("x"), Hit(Ambiguous{{"g1", "g2", "g3"}}));
}

TEST(ListCells, ParseAsJsonArraysQuotedArraysOrCommaLists) {
  // An empty result and no result are different answers: blank text and "[]" give an empty list,
  // while bare commas give nullopt. The table shows both as messages, "empty list" for "[]" and
  // "could not parse list cell" for ",".
  EXPECT_EQ(parse_list_cell("   ")->size(), 0u);
  EXPECT_EQ(parse_list_cell("[]")->size(), 0u);
  EXPECT_EQ(parse_list_cell(" , ,"), std::nullopt);
  // Elements keep their JSON types, so 1 stays a number. Both sides are compared as SortedJson, so
  // key order plays no part.
  EXPECT_EQ(SortedJson(*parse_list_cell(R"(["a",1,{"b":2}])")), SortedJson::parse(R"(["a",1,{"b":2}])"));
  // A JSON object is no list: its text is split like any other.
  EXPECT_EQ(SortedJson(*parse_list_cell(R"({"a":1})")), SortedJson::parse(R"(["{\"a\":1}"])"));
  // The outer quotes are dropped before parsing, so the element is the number 1 and not a piece of
  // text.
  EXPECT_EQ(SortedJson(*parse_list_cell("'[1]'")), SortedJson::parse("[1]"));
}

TEST(SmallHelpers, ShortenNumericReprPlainTextAndDecimals) {
  EXPECT_EQ(shorten(std::string(45, 'a')), std::string(40, 'a'));
  std::string accents;
  // 45 characters make 90 bytes in UTF-8. A cut counted in bytes would keep only 20 of them.
  for (int i = 0; i < 45; ++i) accents += "é";
  EXPECT_EQ(shorten(accents), accents.substr(0, 80));  // 40 characters of two bytes each
  // An exponent makes the parsed number a floating one, so it prints with a fraction. That is why
  // [1e2] is refused in an integer list as 100.0.
  EXPECT_EQ(numeric_repr(SortedJson::parse("1e2")), "100.0");
  EXPECT_EQ(numeric_repr(SortedJson::parse("-7")), "-7");
  EXPECT_EQ(numeric_repr(SortedJson("x")), "x");
  EXPECT_EQ(numeric_repr(SortedJson(true)), std::nullopt);
  EXPECT_EQ(value_to_plain(SortedJson("x")), "x");
  // Text comes out without quotes, anything else as compact JSON with its keys sorted.
  EXPECT_EQ(value_to_plain(SortedJson::parse(R"({"b":1,"a":[null]})")), R"({"a":[null],"b":1})");
  for (const char* ok : {"0", "-0", "12.50", "-3.0"}) EXPECT_TRUE(is_decimal_str(ok)) << ok;
  // The last one is a full-width digit, several bytes in UTF-8, so only ASCII digits count. " 1"
  // shows that this check does not trim.
  for (const char* bad : {"", "-", ".", "1.", ".1", "1e3", " 1", "１"}) EXPECT_FALSE(is_decimal_str(bad)) << bad;
}

}  // namespace
