// Every record kind through its table: written, read back and written again gives the same text,
// whether written from a copy or moved; and the interface's generated types match the tables.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>

#include "commands/collection_membership.hpp"
#include "commands/connect.hpp"
#include "commands/inspect.hpp"
#include "commands/metaobjects.hpp"
#include "commands/translations.hpp"
#include "import_plan/media.hpp"
#include "import_plan/membership.hpp"
#include "import_plan/metafield_coerce.hpp"
#include "import_plan/plan_records.hpp"
#include "lookups/product_search_records.hpp"
#include "records/job_meta.hpp"
#include "records/records.hpp"
#include "support/interface_records.hpp"
#include "translations/facets.hpp"
#include "translations/filter.hpp"
#include "translations/import_plan_core.hpp"
#include "wire/json_write.hpp"
#include "wire/record.hpp"

using namespace velmorada;

namespace {

// Written, read and written again: the same text, the same text when the record is moved in, and
// the same text written straight from the record without its tree.
template <class T>
void expect_round_trip(const T& record) {
  // This first text is the reference for all the later comparisons.
  std::string text = wire::write_json(wire::to_json(record));
  // The record is const and is still needed below, so a copy is moved from instead.
  T copy = record;
  EXPECT_EQ(wire::write_json(wire::to_json(std::move(copy))), text) << "moved";
  std::string direct = "[";  // written after what the text already holds
  wire::append_record(direct, record);
  EXPECT_EQ(direct, "[" + text) << "written as text";
  auto parsed = wire::parse(text);
  ASSERT_TRUE(parsed) << text;
  // A failed ASSERT leaves only this helper, not the calling test, so the records after a broken
  // one are still checked.
  auto back = wire::read<T>(*parsed);
  ASSERT_TRUE(back) << wire::table_of<T>().name << ": " << back.error().text << " in " << text;
  EXPECT_EQ(wire::write_json(wire::to_json(*back)), text);
  // Comparing texts cannot reveal a field that the table leaves out, since it is missing from
  // both. Equality can, if it covers the field and the record holds something other than its
  // default there. Types without == get the text checks only.
  if constexpr (std::equality_comparable<T>) {
    EXPECT_TRUE(*back == record) << text;
  }
}

// The values are given by position, so a field added or moved in the record shifts those after it.
// They include a negative number, an accented letter and quotes that need escaping, and a
// metafield whose value is itself an object.
records::ProductPreview full_product() {
  records::ProductPreview p{"gid://shopify/Product/1",
                            "T\u00e9 \"x\"",
                            "t",
                            "V",
                            "Hats",
                            "ACTIVE",
                            -3,
                            "https://cdn.test/a.png",
                            "alt",
                            "1.50",
                            "EUR",
                            "<p>d</p>",
                            std::vector<std::string>{"a", "b"},
                            "Apparel",
                            "2026-01-01T00:00:00Z",
                            "2026-01-02T00:00:00Z",
                            "2026-01-03T00:00:00Z",
                            "2.00",
                            0.25,
                            "KILOGRAMS",
                            2,
                            {{"custom.a", Json{{"value", 1}}}},
                            std::vector<records::VariantPreview>{}};
  // This variant mixes filled and absent optionals, and its metafields hold a string and an array,
  // next to the object in the product's.
  records::VariantPreview v{"gid://shopify/ProductVariant/2",
                            "S",
                            "SKU",
                            "123",
                            "1.50",
                            std::nullopt,
                            7,
                            1,
                            true,
                            "Size",
                            "S",
                            std::nullopt,
                            std::nullopt,
                            std::nullopt,
                            std::nullopt,
                            {{"custom.b", Json("x")}, {"custom.c", Json::array({1, 2})}}};
  // The arrow needs variants to hold a list, which the empty vector at the end of the initialiser
  // above provides.
  p.variants->push_back(v);
  // A variant with nothing set follows the filled one, so both extremes pass through the same
  // list.
  p.variants->push_back(records::VariantPreview{});
  return p;
}

// Used on its own and also nested in a bulk operation's record, so a change here affects both
// tests.
records::job_meta::JobMeta full_meta() {
  return {"translations_export",
          "PRODUCT",
          "de",
          records::job_meta::JobMarket{"gid://shopify/Market/1", "Europe"},
          "tag:x",
          "label",
          {"handle", "title"},
          true,
          true};
}

// The 1 is fixed and not worked out from the text; callers pass one line each, with its line
// break.
import_plan::ImportPlanPart part(const char* lines) { return {lines, "mutation M { x }", 1}; }

}  // namespace

TEST(RecordTables, SharedRecordsRoundTrip) {
  expect_round_trip(records::StoreDetails{"a.myshopify.com", "A", "a.myshopify.com", "a.test", "Basic", "1,234", "5",
                                          "EUR", "tok", "desc", "Owner"});
  // Absent and empty must stay apart: this record has both nullopt and "" values, and reading one
  // back as the other would show in the second text or in the comparison.
  expect_round_trip(
      records::StoreDetails{"a", "A", "a", std::nullopt, "", "0", "0", "", "", std::nullopt, std::nullopt});
  expect_round_trip(full_product());
  // Only three fields are named, so the rest keep their defaults. This is the sparse counterpart
  // of full_product.
  expect_round_trip(records::ProductPreview{.id = "i", .title = "", .handle = "h"});
  expect_round_trip(records::MetafieldDefinition{"i", "n", "k", "N", "d", "list.metaobject_reference"});
  expect_round_trip(records::MetafieldDefinition{"i", "n", "k", "N", std::nullopt, "t"});
  expect_round_trip(records::HandleResolution{"h", std::nullopt});
  expect_round_trip(records::VariantProduct{"v", "p"});
  expect_round_trip(records::ProductVariants{"p", 3, {"v1", "v2"}});
  // An absent number beside an empty list: the number must not come back as 0.
  expect_round_trip(records::ProductVariants{"p", std::nullopt, {}});
  expect_round_trip(records::CategoryResolution{"Apparel", "gid://shopify/TaxonomyCategory/aa"});
  expect_round_trip(records::MarketSummary{"gid://shopify/Market/1", "Europe"});
  expect_round_trip(records::BulkOperationDetails{"o", "QUERY", "n", "COMPLETED", "12", "2026-01-01T00:00:00Z",
                                                  "2026-01-01T00:01:00Z", "https://r.test/x", full_meta()});
  // The em dash stands where the record above has "12": that field is text, so a value that is not
  // a number must survive, as must a character outside ASCII.
  expect_round_trip(records::BulkOperationDetails{"o", "MUTATION", "n", "RUNNING", "\u2014", "c", std::nullopt,
                                                  std::nullopt, std::nullopt});
}

TEST(RecordTables, JobDescriptionsRoundTripInBothForms) {
  expect_round_trip(full_meta());
  expect_round_trip(records::job_meta::JobMeta{.kind = "products_export"});
  // The line's form drops only the filter query.
  records::job_meta::JobMeta m = full_meta();
  // The description goes into the query text and is read back from there, so this tests prepend
  // and extract against each other, not against a fixed text.
  auto back = records::job_meta::extract(records::job_meta::prepend("query { x }", m));
  ASSERT_TRUE(back);
  m.filter_query.reset();
  EXPECT_EQ(*back, m);
}

TEST(RecordTables, TranslationRecordsRoundTrip) {
  expect_round_trip(records::ShopLocale{"pt-BR", "Portuguese (Brazil)", false, true});
  // The two lists inside the resource differ on purpose: body_html has no value in the first but
  // an empty string in the second, and the two must not be confused.
  expect_round_trip(records::TranslatableResourcesPage{
      {{"gid://shopify/Product/1",
        {{"title", "Hat", "d1", "en", "SINGLE_LINE_TEXT_FIELD"},
         {"body_html", std::nullopt, std::nullopt, "en", std::nullopt}},
        {{"title", "Hut", "de", true, "2026-07-01T00:00:00Z"}, {"body_html", "", "de", false, std::nullopt}}}},
      "cursor",
      true});
  // A page with nothing in it must be readable as well, with its list empty and its cursor left at
  // the default.
  expect_round_trip(records::TranslatableResourcesPage{});
  expect_round_trip(commands::translations::TranslationInput{"title", "Hut", "de", "digest", "gid://shopify/Market/1"});
  expect_round_trip(commands::translations::TranslationInput{"title", "Hut", "de", "digest", std::nullopt});
  // The largest 64-bit count, 18446744073709551615, would be changed by a detour through a double,
  // which is exact only up to 2^53, and does not fit a signed 64-bit integer. The list {""} holds
  // one empty string and must not turn into an empty list.
  expect_round_trip(
      translations::TranslationDownloadFacets{{"body_html", "title"},
                                              {"missing", "outdated"},
                                              {""},
                                              3,
                                              {{0, 0, 0, 2}, {1, 1, 0, std::numeric_limits<std::uint64_t>::max()}}});
  // The middle list is empty between two filled ones, so a list that was dropped or shifted would
  // show.
  expect_round_trip(translations::TranslationDownloadFilter{{"title"}, {}, {"Europe"}});
  translations::TranslationImportPlan plan;
  // The text is JSON itself and ends in a line break, so its quotes and the break must be escaped
  // when it becomes a string inside the plan, and restored on reading.
  plan.jsonl = "{\"a\":1}\n";
  plan.line_count = 1;
  plan.unmatched_resources = {"9"};
  plan.guard_warnings = {"w"};
  expect_round_trip(plan);
}

TEST(RecordTables, PlansAndRunRecordsRoundTrip) {
  // Only some of the plan's parts are filled here, so present and absent parts are written side by
  // side; the default plan below covers the case with none set.
  import_plan::ImportPlan plan;
  plan.upsert = part("{\"input\":{}}\n");
  plan.metafields = part("{\"m\":[]}\n");
  plan.upsert_product_count = 1;
  plan.skipped_rows = 2;
  plan.coercion_errors = {"row 2: bad"};
  plan.acted_row_indices = {0, 4};
  expect_round_trip(plan);
  expect_round_trip(import_plan::ImportPlan{});

  import_plan::CollectionImportPlan collections;
  collections.create = part("{\"input\":{\"handle\":\"c\"}}\n");
  collections.create_count = 1;
  // The two entries mirror each other: the first has no collection id but has "c", the second has
  // an id and nothing in that place. Each also leaves one of its two lists empty.
  collections.membership = {{std::nullopt, "c", {"gid://shopify/Product/1"}, {}},
                            {"gid://shopify/Collection/2", std::nullopt, {}, {"p"}}};
  expect_round_trip(collections);
  expect_round_trip(import_plan::StoreMembers{"gid://shopify/Collection/2", std::vector<std::string>{"p"}});
  // A missing member list is not the same as an empty one, so it must come back as nullopt.
  expect_round_trip(import_plan::StoreMembers{"gid://shopify/Collection/3", std::nullopt});
  // The records above stop after the second value and leave the later fields at their defaults;
  // this one fills them too.
  expect_round_trip(import_plan::StoreMembers{"gid://shopify/Collection/4", std::vector<std::string>{"p"},
                                              std::vector<std::string>{"tee"}, "https://cdn.test/c.jpg?v=1", "Cover"});
  // Absence is tested at two levels: the second medium lacks its last two values, while the next
  // record has no media list at all.
  expect_round_trip(import_plan::ProductMedia{
      "gid://shopify/Product/1", std::vector<import_plan::StoreMedia>{{"m", "IMAGE", "https://cdn.test/a.jpg", "A"},
                                                                      {"v", "VIDEO", std::nullopt, std::nullopt}}});
  expect_round_trip(import_plan::ProductMedia{"gid://shopify/Product/2", std::nullopt});
  expect_round_trip(import_plan::MetaobjectLabelRow{"gid://shopify/Metaobject/1", "Red", "red"});
  expect_round_trip(import_plan::MetaobjectLabelRow{"gid://shopify/Metaobject/1", "Red", std::nullopt});
  expect_round_trip(commands::collection_membership::MembershipApplyResult{3, 1, {"e"}});
  expect_round_trip(commands::inspect::BulkResultSummary{5, 3, 1, 1, {{2, "gid://shopify/Product/1", "bad", 7}}});
  expect_round_trip(commands::metaobjects::MetaobjectDefinitionSummary{"i", "colour", "Colour", 4});
  expect_round_trip(commands::metaobjects::MetaobjectEntry{"i", "red", "Red", "colour"});
  expect_round_trip(commands::connect::Redirect{"a.myshopify.com", "tok", ""});
}

TEST(RecordTables, ProductSearchAnswerReadsNestedRecords) {
  lookups::SearchData data;
  lookups::ProductNode node;
  node.id = "gid://shopify/Product/1";
  node.title = "T";
  node.handle = "t";
  // The inner braces build the nested price record, with its amount and currency, inside the
  // range.
  node.price_range_v2 = lookups::PriceRange{{"1.50", "EUR"}};
  lookups::VariantNode variant;
  variant.sku = "S";
  // The braces go, from the outside in, through the connection, its list of edges and the single
  // edge that holds the variant.
  node.variants = lookups::VariantConnection{{{variant}}};
  // The node is copied into its edge here, so it must be complete by now; later changes to it
  // would not reach data.
  data.products.edges.push_back({node});
  expect_round_trip(data);
}

TEST(RecordTables, GeneratedInterfaceTypesAreCurrent) {
  // The file is read from the source tree, so the test does not depend on the directory it is
  // started in. Binary mode keeps line endings as they are, because the comparison is exact to the
  // byte.
  std::ifstream in(std::string(VELMORADA_SOURCE_DIR) + "/" + velmorada::testing::kInterfaceRecordsPath,
                   std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. A file that cannot be opened reads as an empty string and then shows up as a
  // difference.
  std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(held, velmorada::testing::interface_records_ts())
      << velmorada::testing::kInterfaceRecordsPath << " differs from the record tables: run scripts/gen-records.sh";
}
