// search_products through the fake Admin API: the query texts, the variables, the rows, failures.
#include <gtest/gtest.h>

#include "commands/products.hpp"
#include "lookups/lookup_support.hpp"

using namespace velmorada;
using namespace velmorada::testing;
using namespace velmorada::testing::lookups;

namespace {

// The sent document is compared with this text as a whole, so every space counts. Even without
// variants it asks for one variant, but only for its compareAtPrice.
const std::string kNarrowText =
    "query SearchProducts($q: String, $first: Int!) { products(first: $first, query: $q) { edges { node { id title "
    "handle vendor productType status totalInventory description tags publishedAt createdAt updatedAt totalVariants "
    "category { fullName } featuredImage { url altText } priceRangeV2 { minVariantPrice { amount currencyCode } } "
    "variants(first: 1) { edges { node { compareAtPrice } } } metafields(first: 50) { edges { node { namespace key "
    "value type } } } } } pageInfo { hasNextPage } } }";
// The two spaces after selectedOptions { name value } belong to the text: they stand on either
// side of the place where the next text puts the variants' metafields. Closing them up would break
// both the size check and the comparison.
const std::string kVariantsText =
    "query SearchProducts($q: String, $first: Int!) { products(first: $first, query: $q) { edges { node { id title "
    "handle vendor productType status totalInventory description tags publishedAt createdAt updatedAt totalVariants "
    "category { fullName } featuredImage { url altText } priceRangeV2 { minVariantPrice { amount currencyCode } } "
    "variants(first: 50) { edges { node { id title sku barcode price compareAtPrice inventoryQuantity position "
    "taxable selectedOptions { name value }  } } } metafields(first: 50) { edges { node { namespace key value type } "
    "} } } } pageInfo { hasNextPage } } }";
// This is the text above with the 69 characters of metafields(first: 25) { ... } put between those
// two spaces: 584 + 69 = 653. The metafields(first: 50) near the end is the product's own and
// stands in all three texts.
const std::string kVariantMetafieldsText =
    "query SearchProducts($q: String, $first: Int!) { products(first: $first, query: $q) { edges { node { id title "
    "handle vendor productType status totalInventory description tags publishedAt createdAt updatedAt totalVariants "
    "category { fullName } featuredImage { url altText } priceRangeV2 { minVariantPrice { amount currencyCode } } "
    "variants(first: 50) { edges { node { id title sku barcode price compareAtPrice inventoryQuantity position "
    "taxable selectedOptions { name value } metafields(first: 25) { edges { node { namespace key value type } } } } "
    "} } metafields(first: 50) { edges { node { namespace key value type } } } } } pageInfo { hasNextPage } } }";

// A well-formed answer without products, for tests that look mainly at the request.
Json empty_page() { return {{"products", {{"edges", Json::array()}, {"pageInfo", {{"hasNextPage", false}}}}}}; }

// The query defaults to the empty string, because a call without one is refused; a test that needs
// a missing query calls store_args directly.
Json search_args(Json extra = Json::object()) {
  Json args = {{"query", ""}};
  // Assigning by key lets extra replace the default: {"query", nullptr} in extra gives a null
  // query, not the empty one.
  for (auto it = extra.begin(); it != extra.end(); ++it) args[it.key()] = it.value();
  return store_args(args);
}

}  // namespace

TEST(SearchProducts, SendsOneOfThreeFixedTextsByTheFlags) {
  // The literals are joined from several pieces, where a space is easily lost at a seam. The sizes
  // pin the expected texts themselves, apart from what the command sends.
  EXPECT_EQ(kNarrowText.size(), 489u);
  EXPECT_EQ(kVariantsText.size(), 584u);
  EXPECT_EQ(kVariantMetafieldsText.size(), 653u);
  struct Case {
    Json flags;
    const std::string* text;
    const char* logged;
  };
  // The metafields flag counts only when includeVariants is true: alone, or beside a false or null
  // includeVariants, it still gives the narrow text and is logged as false. A null flag acts like
  // an absent one.
  const std::vector<Case> cases = {
      {Json::object(), &kNarrowText, "want_variants=false want_variant_metafields=false"},
      {{{"includeVariantMetafields", true}}, &kNarrowText, "want_variants=false want_variant_metafields=false"},
      {{{"includeVariants", false}, {"includeVariantMetafields", true}}, &kNarrowText, "want_variant_metafields=false"},
      {{{"includeVariants", nullptr}, {"includeVariantMetafields", true}},
       &kNarrowText,
       "want_variant_metafields=false"},
      {{{"includeVariants", true}}, &kVariantsText, "want_variants=true want_variant_metafields=false"},
      {{{"includeVariants", true}, {"includeVariantMetafields", nullptr}},
       &kVariantsText,
       "want_variant_metafields=false"},
      {{{"includeVariants", true}, {"includeVariantMetafields", true}},
       &kVariantMetafieldsText,
       "want_variants=true want_variant_metafields=true"},
  };
  FakeAdmin fake;
  fake.on_data("products", empty_page());
  for (const auto& c : cases) {
    // One fake serves all the cases, so its record is emptied each round; otherwise the second
    // case would see two requests and fail the count of one.
    fake.clear_requests();
    // The mark must be taken before the run: only lines logged after it are searched, so an
    // earlier case with the same flags cannot satisfy this one.
    auto mark = LogCapture::get().mark();
    auto r = run("search_products", search_args(c.flags));
    ASSERT_TRUE(r.ok) << c.flags.dump() << r.error();
    auto reqs = fake.graphql_requests();
    ASSERT_EQ(reqs.size(), 1u) << c.flags.dump();
    EXPECT_EQ(reqs[0].document, *c.text) << c.flags.dump();
    EXPECT_EQ(LogCapture::get().matching(mark, {"POST search_products", c.logged}).size(), 1u) << c.flags.dump();
  }
}

TEST(SearchProducts, PageSizeDefaultsToTenAndIsClampedTo1Through250) {
  // Null means the default of 10, while 0 and -5 are real numbers and are raised to 1. On the
  // upper side 250 passes unchanged and 251 comes down to 250.
  const std::vector<std::pair<Json, int>> cases = {{nullptr, 10}, {0, 1},     {-5, 1},       {1, 1},
                                                   {250, 250},    {251, 250}, {1000000, 250}};
  FakeAdmin fake;
  fake.on_data("products", empty_page());
  for (const auto& [first, expected] : cases) {
    fake.clear_requests();
    auto mark = LogCapture::get().mark();
    auto r = run("search_products", search_args({{"first", first}}));
    ASSERT_TRUE(r.ok) << first << r.error();
    auto reqs = fake.graphql_requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].variables["first"], expected) << first;
    // The document says only first: $first, so this checks that the variable reaches the products
    // field, not just that it was sent.
    EXPECT_EQ(reqs[0].root_arguments["first"], expected) << first;
    // The space after the number ends the match: without it, "first=1" would also be found in
    // "first=10".
    auto logged = LogCapture::get().matching(mark, {"POST search_products", "first=" + std::to_string(expected) + " "});
    EXPECT_EQ(logged.size(), 1u) << first;
  }
  // Absent `first` too; the variables are written "first" then "q".
  fake.clear_requests();
  ASSERT_TRUE(run("search_products", search_args()).ok);
  // The raw body is searched because comparing parsed values would not pin the order of the keys.
  // The q is null here since the default query is empty.
  EXPECT_NE(fake.graphql_requests().at(0).body.find(R"("variables":{"first":10,"q":null})"), std::string::npos);
}

TEST(SearchProducts, SearchTextTravelsAsAVariableUnchangedAndBlankMeansNone) {
  // Only a query made up wholly of white space becomes null. Any other text keeps its outer
  // spaces, as " red shoes " shows, and its quotes, backslashes and braces, which would alter the
  // document if they were pasted into it.
  const std::vector<std::pair<std::string, Json>> cases = {
      {"", nullptr},
      {"   ", nullptr},
      {"\t\r\n ", nullptr},
      {"\xE2\x80\x83", nullptr},  // an em space is white space too
      {" red shoes ", " red shoes "},
      {R"(title:"a\" OR 1) } } mutation { x })", R"(title:"a\" OR 1) } } mutation { x })"},
      {"vendor:Grüße \\ tag:\"été\"", "vendor:Grüße \\ tag:\"été\""},
  };
  FakeAdmin fake;
  fake.on_data("products", empty_page());
  for (const auto& [query, expected] : cases) {
    fake.clear_requests();
    auto r = run("search_products", search_args({{"query", query}}));
    ASSERT_TRUE(r.ok) << query << r.error();
    auto req = fake.graphql_requests().at(0);
    EXPECT_EQ(req.variables["q"], expected) << query;
    EXPECT_EQ(req.root_arguments["query"], expected) << query;
    EXPECT_EQ(req.document, kNarrowText) << "the text never changes the document";
  }
}

TEST(SearchProducts, AnswersRowsInResponseOrderFromOnePageOnly) {
  FakeAdmin fake;
  // The same fixture serves the failure cases below, which rely on its second edge being a product
  // with a handle.
  fake.on_data("products", load_fixture("search_answer.json"));
  auto mark = LogCapture::get().mark();
  auto r = run(
      "search_products",
      search_args(
          {{"query", "vendor:Velmo"}, {"includeVariants", true}, {"includeVariantMetafields", true}, {"first", 2}}));
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(fake.graphql_requests().size(), 1u) << "hasNextPage is not followed";
  Json rows = r.value();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["handle"], "linen-shirt");
  // Amounts are expected as strings with their own number of decimals, "49.0" here and "59.00"
  // below, so a row does not bring them to a common format.
  EXPECT_EQ(rows[0]["price"], "49.0");
  EXPECT_EQ(rows[0]["imageAlt"], nullptr);
  EXPECT_EQ(rows[0]["compareAtPrice"], "59.00");
  // Metafields are keyed by namespace and key joined with a dot. Their values differ in shape:
  // this one is an array, the rating an object with a value inside, and the variant's custom.fit a
  // plain string.
  EXPECT_EQ(rows[0]["metafields"]["custom.care"], Json::array({"wash cold", "line dry"}));
  EXPECT_EQ(rows[0]["metafields"]["reviews.rating"]["value"], "4.6");
  ASSERT_EQ(rows[0]["variants"].size(), 2u);
  EXPECT_EQ(rows[0]["variants"][0]["metafields"]["custom.fit"], "regular");
  EXPECT_EQ(rows[0]["variants"][1]["option1Value"], "M");
  EXPECT_EQ(rows[1]["handle"], "gift-card");
  // Empty values keep distinct shapes in a row: null for the category, an empty array for the tags
  // and an empty string for the product type.
  EXPECT_EQ(rows[1]["category"], nullptr);
  EXPECT_EQ(rows[1]["tags"], Json::array());
  EXPECT_EQ(rows[1]["productType"], "");
  EXPECT_EQ(LogCapture::get().matching(mark, {"search_products returning rows", "count=2"}).size(), 1u);
  // The token is looked for in every line logged since the mark, not only in those of the search.
  for (const auto& line : LogCapture::get().since(mark)) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
}

TEST(SearchProducts, EmptyAnswerGivesNoRows) {
  FakeAdmin fake;
  fake.on_data("products", empty_page());
  auto mark = LogCapture::get().mark();
  auto r = run("search_products", search_args({{"includeVariants", true}}));
  ASSERT_TRUE(r.ok) << r.error();
  // No products is a success with an empty array, not null or an error, and the row count is still
  // logged.
  EXPECT_EQ(r.value(), Json::array());
  EXPECT_EQ(LogCapture::get().matching(mark, {"search_products returning rows", "count=0"}).size(), 1u);
}

TEST(SearchProducts, FailuresGiveNoRows) {
  Json bad_node = load_fixture("search_answer.json");
  // Only the second product loses its handle. The first stays complete, yet the whole call must
  // fail and not return a shortened list.
  bad_node["products"]["edges"][1]["node"].erase("handle");
  struct Case {
    const char* label;
    FakeReply reply;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"errors win over data", FakeReply::errors({"Field 'x' doesn't exist"}, load_fixture("search_answer.json")),
       "Shopify GraphQL error: Field 'x' doesn't exist"},
      {"one node without handle", FakeReply::data(bad_node), "missing field `handle`"},
      {"throttled", throttled_reply(), "Shopify GraphQL error: Throttled"},
      {"server error", FakeReply::text("oops", 502), "Shopify API error: HTTP 502"},
  };
  for (const auto& c : cases) {
    // Each case gets its own fake, so no scripted reply carries over to the next.
    FakeAdmin fake;
    fake.on_sequence("products", {c.reply});
    auto r = run("search_products", search_args());
    ASSERT_FALSE(r.ok) << c.label;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.label << ": " << r.error();
  }
}

TEST(SearchProducts, RefusesBadArgumentsAndAnEmptyStoreBeforeSending) {
  FakeAdmin fake;
  fake.on_data("products", empty_page());
  // A null first is accepted as the default, but a string, a fraction or a number too large for an
  // integer is refused. A null query is refused too, unlike a blank one.
  for (const Json& bad : {Json{{"first", "10"}}, Json{{"first", 1.5}}, Json{{"first", 1e30}},
                          Json{{"includeVariants", "yes"}}, Json{{"query", nullptr}}}) {
    auto r = run("search_products", search_args(bad));
    EXPECT_FALSE(r.ok) << bad.dump();
  }
  auto missing_query = store_args();
  EXPECT_FALSE(run("search_products", missing_query).ok);

  auto mark = LogCapture::get().mark();
  auto args = search_args();
  args["domain"] = "  ";
  auto r = run("search_products", args);
  EXPECT_EQ(r.error(), "Store domain cannot be empty.");
  EXPECT_TRUE(LogCapture::get().matching(mark, {"POST search_products"}).empty());
  // The fake is never cleared in this test, so this covers the refused arguments above as well as
  // the blank domain.
  EXPECT_TRUE(fake.graphql_requests().empty());
}
