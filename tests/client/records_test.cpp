// The shared records: their written JSON (key order, null or left out), and reading back the ones
// that come back from the interface or the platform (exact keys, repeated and missing keys,
// optional members, the array form).
#include <gtest/gtest.h>

#include <cmath>

#include "records/records.hpp"
#include "wire/json_write.hpp"

using namespace velmorada;
using namespace velmorada::records;

namespace {

// Compares a record with what its spec reads back, first from the Json value and then from its
// text. The ASSERTs return from this helper only, so after a failure the calling test goes on with
// its next record.
template <class T>
void expect_round_trip(const wire::RecordSpec<T>& spec, const T& record) {
  Json written = wire::to_json(record);
  auto back = spec.read(written);
  // A failed read stops here with the spec's name, before the result is dereferenced below.
  ASSERT_TRUE(back) << spec.name() << ": " << back.error().text;
  EXPECT_EQ(*back, record) << wire::write_json(written);
  // Through text too, as the interface sends the list back.
  auto reparsed = wire::parse(wire::write_json(written));
  ASSERT_TRUE(reparsed);
  EXPECT_EQ(spec.read(*reparsed), record);
}

// Returns the parse result unopened, so the caller decides whether to assert on it or dereference
// it straight away.
wire::R<Json> parse(const char* text) { return wire::parse(text); }

}  // namespace

// An unset optional of this record is written as null rather than left out: primaryDomain,
// description and ownerName here.
TEST(RecordsWrite, StoreDetailsWritesAllElevenKeysWithNulls) {
  // The values are given by position, so reordering the struct's members would silently shift
  // them. The counts are strings with a thousands separator and must stay quoted in the output.
  StoreDetails s{
      "a.myshopify.com", "A",         "a.myshopify.com", std::nullopt, "Basic", "1,234", "5,678", "EUR", "tok",
      std::nullopt,      std::nullopt};
  // Comparing text rather than Json values makes the key order part of the check.
  EXPECT_EQ(
      wire::write_json(wire::to_json(s)),
      R"({"id":"a.myshopify.com","name":"A","domain":"a.myshopify.com","primaryDomain":null,"plan":"Basic",)"
      R"("products":"1,234","variants":"5,678","currency":"EUR","token":"tok","description":null,"ownerName":null})");
}

// Shows three ways of writing something empty: an unset variants list has no key, unset tags are
// null, and an empty metafields map is {}. An empty but set list is then written as [].
TEST(RecordsWrite, ProductPreviewLeavesOutVariantsOnlyWhenThereIsNoList) {
  ProductPreview p;
  p.id = "gid://shopify/Product/1";
  // One title covers three cases: the accented letter is written as it is, while the quotes and
  // the newline are escaped.
  p.title = "T\u00e9 \"x\"\n";
  p.handle = "t";
  p.weight = std::nan("");
  Json j = wire::to_json(p);
  EXPECT_FALSE(j.contains("variants"));
  EXPECT_TRUE(j["tags"].is_null());
  EXPECT_TRUE(j["weight"].is_null());  // a non-finite number has no JSON form
  EXPECT_EQ(j["metafields"], Json::object());
  std::string text = wire::write_json(j);
  EXPECT_TRUE(text.starts_with(R"({"id":"gid://shopify/Product/1","title":"T)"
                               "\u00e9"
                               R"( \"x\"\n","handle":"t","vendor":null,)"))
      << text;
  EXPECT_TRUE(text.ends_with(R"("weightUnit":null,"variantsCount":null,"metafields":{}})")) << text;

  // The Json made earlier is a copy of the old state, so the record has to be written again after
  // these changes.
  p.tags = std::vector<std::string>{};
  p.weight = 0.1;
  p.variants = std::vector<VariantPreview>{};
  j = wire::to_json(p);
  EXPECT_EQ(wire::write_json(j["tags"]), "[]");
  EXPECT_EQ(wire::write_json(j["weight"]), "0.1");
  EXPECT_EQ(wire::write_json(j["variants"]), "[]");

  // A taxable of false must come out as false, not as null like the members left unset.
  VariantPreview v;
  v.taxable = false;
  v.metafields["custom.a"] = Json{{"value", 1}};
  // Dereferencing variants is valid only because it was set to an empty list above.
  p.variants->push_back(v);
  EXPECT_EQ(wire::write_json(wire::to_json(p)["variants"]),
            R"([{"id":null,"title":null,"sku":null,"barcode":null,"price":null,"compareAtPrice":null,)"
            R"("inventoryQuantity":null,"position":null,"taxable":false,"option1Name":null,"option1Value":null,)"
            R"("option2Name":null,"option2Value":null,"option3Name":null,"option3Value":null,)"
            R"("metafields":{"custom.a":{"value":1}}}])");
}

// Unset members are not treated alike: completedAt and meta lose their keys, while resultUrl stays
// as null.
TEST(RecordsWrite, BulkOperationLeavesOutCompletedAtAndMetaButWritesNullResultUrl) {
  // The count is text, here a dash, so it is written in quotes.
  BulkOperationDetails b{"gid://shopify/BulkOperation/7", "Export",     "Bulk Operation #7", "Running",   "\u2014",
                         "2026-07-12T10:00:00Z",          std::nullopt, std::nullopt,        std::nullopt};
  EXPECT_EQ(wire::write_json(wire::to_json(b)),
            R"({"id":"gid://shopify/BulkOperation/7","type":"Export","name":"Bulk Operation #7","status":"Running",)"
            R"("count":")"
            "\u2014"
            R"(","createdAt":"2026-07-12T10:00:00Z","resultUrl":null})");
  // Once set, completedAt appears between createdAt and resultUrl, and meta comes last; neither is
  // simply appended in the order of assignment.
  b.completed_at = "2026-07-12T10:05:00Z";
  b.result_url = "https://storage.test/r.jsonl";
  b.meta = JobMeta{.kind = "products_export", .columns = {"handle"}, .include_row_hash = true};
  EXPECT_EQ(wire::write_json(wire::to_json(b)),
            R"({"id":"gid://shopify/BulkOperation/7","type":"Export","name":"Bulk Operation #7","status":"Running",)"
            R"("count":")"
            "\u2014"
            R"(","createdAt":"2026-07-12T10:00:00Z","completedAt":"2026-07-12T10:05:00Z",)"
            R"("resultUrl":"https://storage.test/r.jsonl","meta":{"kind":"products_export","columns":["handle"],)"
            R"("includeRowHash":true}})");
}

TEST(RecordsWrite, TranslationPagesNestInDeclarationOrder) {
  // The outer braces hold the list of resources, the end cursor and the next-page flag; inside, a
  // resource is its id, its contents and its translations.
  TranslatableResourcesPage page{{{"gid://shopify/Product/1",
                                   {{"title", "Hat", "d1", "en", "SINGLE_LINE_TEXT_FIELD"}},
                                   {{"title", "Hut", "de", true, std::nullopt}}}},
                                 std::nullopt,
                                 false};
  EXPECT_EQ(
      wire::write_json(wire::to_json(page)),
      R"({"nodes":[{"resourceId":"gid://shopify/Product/1","translatableContent":[{"key":"title","value":"Hat",)"
      R"("digest":"d1","locale":"en","type":"SINGLE_LINE_TEXT_FIELD"}],"translations":[{"key":"title",)"
      R"("value":"Hut","locale":"de","outdated":true,"updatedAt":null}]}],"endCursor":null,"hasNextPage":false})");
  // Empty lists are written as [] here, unlike the unset variants of a product preview.
  EXPECT_EQ(wire::write_json(wire::to_json(TranslatableResource{"r", {}, {}})),
            R"({"resourceId":"r","translatableContent":[],"translations":[]})");
  // The two flags have different values, so swapping them would show.
  EXPECT_EQ(wire::write_json(wire::to_json(ShopLocale{"de", "German", false, true})),
            R"({"locale":"de","name":"German","primary":false,"published":true})");
}

// Records with optional members appear both with those members set and with them unset.
TEST(RecordsRead, EveryReadRecordRoundTrips) {
  // The quotes in the description test escaping and unescaping on the pass through text.
  expect_round_trip(wire::spec_of<MetafieldDefinition>(),
                    MetafieldDefinition{"gid://shopify/MetafieldDefinition/1", "custom", "colour", "Colour",
                                        "Main \"colour\"", "list.single_line_text_field"});
  expect_round_trip(wire::spec_of<MetafieldDefinition>(),
                    MetafieldDefinition{"i", "n", "k", "N", std::nullopt, "number_integer"});
  expect_round_trip(wire::spec_of<HandleResolution>(), HandleResolution{"hat", "gid://shopify/Product/1"});
  expect_round_trip(wire::spec_of<HandleResolution>(), HandleResolution{"h\u00e4t", std::nullopt});
  expect_round_trip(wire::spec_of<VariantProduct>(),
                    VariantProduct{"gid://shopify/ProductVariant/2", "gid://shopify/Product/1"});
  expect_round_trip(wire::spec_of<VariantProduct>(), VariantProduct{"gid://shopify/ProductVariant/3", std::nullopt});
  expect_round_trip(wire::spec_of<CategoryResolution>(),
                    CategoryResolution{"Apparel > Hats", "gid://shopify/TaxonomyCategory/aa-1"});
  expect_round_trip(wire::spec_of<CategoryResolution>(), CategoryResolution{"Nothing", std::nullopt});
  expect_round_trip(wire::spec_of<ShopLocale>(), ShopLocale{"pt-BR", "Portuguese (Brazil)", false, true});
  expect_round_trip(wire::spec_of<TranslatableContent>(),
                    TranslatableContent{"body_html", "<p>x</p>", "abc", "en", "HTML"});
  expect_round_trip(wire::spec_of<TranslatableContent>(),
                    TranslatableContent{"title", std::nullopt, std::nullopt, "en", std::nullopt});
  expect_round_trip(wire::spec_of<Translation>(), Translation{"title", "Hut", "de", false, "2026-07-01T00:00:00Z"});
  // The empty value must come back as an empty string.
  expect_round_trip(wire::spec_of<Translation>(), Translation{"title", "", "de", true, std::nullopt});
}

TEST(RecordsRead, KeysAreExactAndRepeatedOrMissingOnesRefused) {
  struct Case {
    const char* what;
    const char* json;
    std::string error;  // empty: reads
  };
  // A missing description reads, but a number in its place is refused. A null in a required member
  // gives a type error, not the missing-field one. The array form goes by position and needs all
  // six elements: in the row with five, "t" lands in the place of description and nothing is left
  // for type, hence "invalid length 5".
  const std::vector<Case> cases = {
      {"extra key", R"({"id":"i","namespace":"n","key":"k","name":"N","description":null,"type":"t","extra":[1]})", ""},
      {"no description", R"({"id":"i","namespace":"n","key":"k","name":"N","type":"t"})", ""},
      {"no type", R"({"id":"i","namespace":"n","key":"k","name":"N","description":"d"})", "missing field `type`"},
      {"key twice", R"({"id":"i","namespace":"n","key":"k","key":"k2","name":"N","type":"t"})",
       "duplicate field `key`"},
      {"a key in other case is not the key", R"({"ID":"i","namespace":"n","key":"k","name":"N","type":"t"})",
       "missing field `id`"},
      {"null in a required member", R"({"id":null,"namespace":"n","key":"k","name":"N","type":"t"})",
       "invalid type: null, expected a string"},
      {"wrong type", R"({"id":"i","namespace":"n","key":"k","name":"N","description":5,"type":"t"})",
       "invalid type: integer `5`, expected a string"},
      {"not a record", R"("i")", R"(invalid type: string "i", expected struct MetafieldDefinition)"},
      {"array form", R"(["i","n","k","N",null,"t"])", ""},
      {"array form too short", R"(["i","n","k","N","t"])",
       "invalid length 5, expected struct MetafieldDefinition with 6 elements"},
      {"array form too long", R"(["i","n","k","N",null,"t","x"])",
       "invalid length 7, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto v = parse(c.json);
    // The errors under test belong to the read, so the text itself must parse, even with a
    // repeated key.
    ASSERT_TRUE(v) << v.error().text;
    auto r = wire::spec_of<MetafieldDefinition>().read(*v);
    if (c.error.empty()) {
      EXPECT_TRUE(r) << r.error().text;
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().text, c.error);
    }
  }
  // The table checks only that such a row reads; this checks what the absent description becomes.
  auto nodesc = wire::spec_of<MetafieldDefinition>().read(
      *parse(R"({"id":"i","namespace":"n","key":"k","name":"N","type":"t"})"));
  EXPECT_EQ(nodesc->description, std::nullopt);
}

TEST(RecordsRead, PairRecordsAndPlatformNodes) {
  auto handle = [](const char* t) { return wire::spec_of<HandleResolution>().read(*wire::parse(t)); };
  // The parentheses around the record keep the macro from splitting its arguments at the comma
  // inside the braces.
  EXPECT_EQ(handle(R"(["hat",null])"), (HandleResolution{"hat", std::nullopt}));
  // The array form may not leave out its last element, although the object form below may omit the
  // same member.
  EXPECT_FALSE(handle(R"(["hat"])"));
  EXPECT_EQ(handle(R"({"handle":"hat"})"), (HandleResolution{"hat", std::nullopt}));
  EXPECT_EQ(handle(R"(5)").error().text, "invalid type: integer `5`, expected struct HandleResolution");
  EXPECT_EQ(wire::spec_of<VariantProduct>().read(*wire::parse(R"({"productId":"p"})")).error().text,
            "missing field `variantId`");
  EXPECT_EQ(wire::spec_of<CategoryResolution>().read(*wire::parse(R"(true)")).error().text,
            "invalid type: boolean `true`, expected struct CategoryResolution");

  auto translation = [](const char* t) { return wire::spec_of<Translation>().read(*wire::parse(t)); };
  // The flag has no default: leaving it out is an error, while a missing updatedAt reads as unset.
  EXPECT_EQ(translation(R"({"key":"title","value":"Hut","locale":"de"})").error().text, "missing field `outdated`");
  EXPECT_EQ(translation(R"({"key":"title","value":"Hut","locale":"de","outdated":false})"),
            (Translation{"title", "Hut", "de", false, std::nullopt}));
  // Text is not converted to a boolean.
  EXPECT_EQ(translation(R"({"key":"t","value":"v","locale":"de","outdated":"no"})").error().text,
            R"(invalid type: string "no", expected a boolean)");
  EXPECT_EQ(
      wire::spec_of<ShopLocale>().read(*wire::parse(R"({"locale":"de","name":"German","primary":true})")).error().text,
      "missing field `published`");
  // The keys come in another order than the members, and the explicit nulls and the missing type
  // all read as unset.
  EXPECT_EQ(wire::spec_of<TranslatableContent>().read(
                *wire::parse(R"({"key":"k","locale":"en","value":null,"digest":null})")),
            (TranslatableContent{"k", std::nullopt, std::nullopt, "en", std::nullopt}));
  EXPECT_EQ(wire::spec_of<TranslatableContent>().read(*wire::parse(R"([1,null,null,"en",null])")).error().text,
            "invalid type: integer `1`, expected a string");
  // A list fails as a whole when one element does not read.
  auto list =
      wire::read_list(*wire::parse(R"([{"handle":"a"},{"gid":"x"}])"), wire::spec_of<HandleResolution>().reader());
  // The first element reads and the second has only an unknown key; the list reports that
  // element's error unchanged, without its position.
  EXPECT_EQ(list.error().text, "missing field `handle`");
}
