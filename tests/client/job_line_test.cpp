// The job description line: written by prepend, read back by extract, and the long-key form of the
// start_bulk_import argument.
#include <gtest/gtest.h>

#include "records/job_meta.hpp"

using namespace velmorada;
using records::job_meta::JobMarket;
using records::job_meta::JobMeta;

namespace {

// The row hash flag is left off, and the compact line below accordingly has no `h`: flags that are
// false are not written.
JobMeta products_export() {
  return JobMeta{.kind = "products_export", .columns = {"handle", "title"}, .include_variants = true};
}

// Supplies the exact prefix that `extract` insists on, so callers vary only what follows it.
std::optional<JobMeta> line(const std::string& json_and_rest) {
  return records::job_meta::extract("# @meta: " + json_and_rest);
}

}  // namespace

TEST(JobLine, PrependWritesTheCompactLineAndTheQueryWithoutLeadingSpace) {
  // Only white space before the query is removed. The two blanks and the line break at its end
  // come through unchanged.
  EXPECT_EQ(records::job_meta::prepend("\n\n   \t{ products { edges { node { id } } } }  \n", products_export()),
            "# @meta: {\"k\":\"products_export\",\"c\":[\"handle\",\"title\"],\"v\":true}\n"
            "{ products { edges { node { id } } } }  \n");
  EXPECT_EQ(records::job_meta::compact_json(JobMeta{.kind = "products_import"}), R"({"k":"products_import"})");
  // Filled by position: kind, resource type, target locale, market, filter query, label, columns,
  // then the two flags. A new member in the middle of the struct would shift these values.
  JobMeta all{"translations_export",
              "PRODUCT",
              "de",
              JobMarket{"gid://shopify/Market/1", "Germany"},
              "status:active",
              "Part 1",
              {"a"},
              true,
              true};
  // Every member is set, yet "status:active" is missing from the result. The compact line has no
  // key for the filter query.
  EXPECT_EQ(
      records::job_meta::compact_json(all),
      R"({"k":"translations_export","rt":"PRODUCT","tl":"de","mk":{"id":"gid://shopify/Market/1","name":"Germany"},)"
      R"("l":"Part 1","c":["a"],"v":true,"h":true})");
  // Unicode white space at the start goes as well; a second call stacks a second line on top.
  std::string twice =
      records::job_meta::prepend(records::job_meta::prepend("\u2003query { shop { id } }", all), products_export());
  // The outer call's line is on top, and reading stops at the first line that is not blank, so the
  // description written first is hidden, not merged.
  EXPECT_EQ(records::job_meta::extract(twice), products_export());
  EXPECT_TRUE(twice.ends_with("\nquery { shop { id } }"));
}

TEST(JobLine, RoundTripKeepsEverythingButTheFilterQuery) {
  // The values are chosen to strain the escaping: quotes, backslashes, control characters, line
  // breaks, text beyond ASCII, and columns that are empty or padded with blanks.
  std::vector<JobMeta> metas = {
      JobMeta{.kind = "products_import"},
      products_export(),
      JobMeta{"collections_export",
              "COLLECTION",
              std::nullopt,
              std::nullopt,
              "title:*x*",
              std::nullopt,
              {"handle"},
              false,
              true},
      JobMeta{"translations_export",
              "PRODUCT",
              "pt-BR",
              JobMarket{"gid://shopify/Market/9", "Br\u00e4sil \"S\u00fcd\""},
              std::nullopt,
              std::nullopt,
              {},
              false,
              false},
      JobMeta{.kind = "products_import", .label = "line one\nline two\r\n\ttab \\ \"q\" \u0001 \u00fc\u6f22"},
      JobMeta{.kind = "k", .columns = {"", " spaced ", "variant.metafields.custom.a\u00e9"}},
  };
  for (const auto& m : metas) {
    std::string text = records::job_meta::prepend(
        "mutation call($input: ProductSetInput!) { productSet(input: $input) { product { id } } }", m);
    // The first line break in the text must be the one right before the query. A label such as
    // "line one\nline two" passes only because JSON writes its break as an escape; a raw one would
    // cut the description in two.
    EXPECT_EQ(text.find('\n'), text.find("\nmutation"));  // the line stays one line
    JobMeta expected = m;
    // The one member that the line does not carry, so it is cleared before comparing. The
    // collections row sets it to show the loss.
    expected.filter_query.reset();
    EXPECT_EQ(records::job_meta::extract(text), expected) << text;
  }
}

// A comment is taken as a description only in the exact form that `prepend` writes, so an ordinary
// comment in a user's query is not mistaken for one.
TEST(JobLine, ExtractLooksOnlyAtTheFirstNonBlankLine) {
  const std::string json = R"({"k":"products_export"})";
  const JobMeta kind_only{.kind = "products_export"};
  struct Case {
    const char* what;
    std::string text;
    bool found;
  };
  // White space is forgiven around the line, before it as whole blank lines and after the JSON,
  // but not within the prefix or as indentation. Anything else after the JSON rejects the line.
  const std::vector<Case> cases = {
      {"blank lines before", "\n  \n\t\n# @meta: " + json + "\n{ x }", true},
      {"CRLF breaks", "\r\n# @meta: " + json + "\r\n{ x }\r\n", true},
      {"no line break at all", "# @meta: " + json, true},
      {"blanks after the JSON", "# @meta: " + json + "   \t\n{ x }", true},
      {"a comment before", "# a comment\n# @meta: " + json, false},
      {"the query before", "{ x }\n# @meta: " + json, false},
      {"indented", "  # @meta: " + json, false},
      {"two spaces", "#  @meta: " + json, false},
      {"no space after the colon", "# @meta:" + json, false},
      {"a tab after the colon", "# @meta:\t" + json, false},
      {"capital M", "# @Meta: " + json, false},
      {"text after the JSON", "# @meta: " + json + " trailing", false},
      {"broken JSON", R"(# @meta: {"k":"products_export")", false},
      {"empty text", "", false},
      {"blank only", " \n\r\n\t", false},
  };
  for (const auto& c : cases) {
    auto m = records::job_meta::extract(c.text);
    EXPECT_EQ(m.has_value(), c.found) << c.what;
    // Guards the dereference when a row that should be found is not; the line above has already
    // reported that.
    if (c.found && m) {
      EXPECT_EQ(*m, kind_only) << c.what;
    }
  }
}

TEST(JobLine, CompactFormRulesOfTheLine) {
  EXPECT_EQ(line(R"({"kind":"products_export"})"), std::nullopt);  // long keys: `k` is missing
  // Unknown keys are skipped whatever they hold. The long name `kind` is one of them here, so its
  // wrong type does no harm.
  EXPECT_EQ(line(R"({"k":"a","zz":[1,{"x":null}],"kind":5})"), JobMeta{.kind = "a"});
  // A repeated key is an error, so neither value wins.
  EXPECT_EQ(line(R"({"k":"a","k":"b"})"), std::nullopt);
  EXPECT_EQ(line(R"({"k":5})"), std::nullopt);
  EXPECT_EQ(line(R"({"k":null})"), std::nullopt);
  // Null counts as not set for the optional members. The columns and the flags are not optional,
  // so the next lines show null refused there.
  EXPECT_EQ(line(R"({"k":"a","rt":null,"tl":null,"mk":null,"l":null})"), JobMeta{.kind = "a"});
  EXPECT_EQ(line(R"({"k":"a","c":null})"), std::nullopt);
  EXPECT_EQ(line(R"({"k":"a","v":null})"), std::nullopt);
  EXPECT_EQ(line(R"({"k":"a","v":"yes"})"), std::nullopt);
  EXPECT_EQ(line(R"({"k":"a","c":["x",1]})"), std::nullopt);
  EXPECT_EQ(line(R"({"k":"a","mk":{"id":"m"}})"), std::nullopt);
  // A market may also be given by position, id first and then name. With only one of the two, in
  // either form, the whole line is refused.
  EXPECT_EQ(line(R"({"k":"a","mk":["m","Market"]})"), (JobMeta{.kind = "a", .market = JobMarket{"m", "Market"}}));
  // The array form may stop early, and what is left out keeps its default.
  EXPECT_EQ(line(R"(["collections_export","COLLECTION"])"),
            (JobMeta{.kind = "collections_export", .resource_type = "COLLECTION"}));
  // The order is that of the compact keys: k, rt, tl, mk, l, c, v, h. That makes eight places with
  // none for the filter query, so the ninth entry on the next line is one too many.
  EXPECT_EQ(line(R"(["a",null,null,null,null,["c"],true,true])"),
            (JobMeta{.kind = "a", .columns = {"c"}, .include_variants = true, .include_row_hash = true}));
  EXPECT_EQ(line(R"(["a",null,null,null,null,[],false,false,1])"), std::nullopt);
  EXPECT_EQ(line(R"([])"), std::nullopt);
  EXPECT_EQ(line(R"("products_export")"), std::nullopt);
  // The brackets balance at 201 levels. Such a line must come back as no description instead of
  // exhausting the stack.
  EXPECT_EQ(line("[" + std::string(200, '[') + std::string(201, ']')), std::nullopt);
}

TEST(JobMetaJson, LongFormWritesOnlyWhatIsSet) {
  EXPECT_EQ(wire::to_json(JobMeta{.kind = "products_import"}).dump(), R"({"kind":"products_import"})");
  JobMeta all{"translations_export", "PRODUCT", "de", JobMarket{"m", "M"}, "q", "L", {"a"}, true, true};
  // Unlike the compact line, the long form does carry the filter query, so this form can be read
  // back without any loss.
  EXPECT_EQ(
      wire::to_json(all).dump(),
      R"({"kind":"translations_export","resourceType":"PRODUCT","targetLocale":"de","market":{"id":"m","name":"M"},)"
      R"("filterQuery":"q","label":"L","columns":["a"],"includeVariants":true,"includeRowHash":true})");
  // What the interface sends as `meta` reads back to the same description.
  EXPECT_EQ(records::job_meta::read_meta(wire::to_json(all)), all);
}

TEST(JobMetaJson, MetaArgumentReadsObjectsAndArrays) {
  // The parse result is dereferenced unchecked, so each text passed in has to be valid JSON. The
  // failures tested here come from the reader, not the parser.
  auto arg = [](const char* t) { return records::job_meta::read_meta_arg(*wire::parse(t)); };
  auto none = arg("null");
  ASSERT_TRUE(none);
  // Two layers: the outer one says that reading succeeded, the inner one that no description was
  // given. A null argument is therefore not an error.
  EXPECT_EQ(*none, std::nullopt);
  EXPECT_EQ(arg(R"({"kind":"products_import","label":"Upsert products","other":1})").value(),
            std::optional<JobMeta>(JobMeta{.kind = "products_import", .label = "Upsert products"}));
  // The texts of the errors are fixed as well, and they use the long key names.
  EXPECT_EQ(arg(R"({"label":"x"})").error().text, "missing field `kind`");
  EXPECT_EQ(arg(R"({"kind":"a","kind":"b"})").error().text, "duplicate field `kind`");
  EXPECT_EQ(arg(R"({"kind":"a","columns":null})").error().text, "invalid type: null, expected a sequence");
  EXPECT_EQ(arg(R"("products_import")").error().text,
            R"(invalid type: string "products_import", expected struct JobMeta)");
  EXPECT_EQ(arg(R"({"kind":"a","market":"m"})").error().text, R"(invalid type: string "m", expected struct JobMarket)");
  EXPECT_EQ(arg(R"({"kind":"a","market":{"id":"m","name":"M","x":0}})").value(),
            std::optional<JobMeta>(JobMeta{.kind = "a", .market = JobMarket{"m", "M"}}));
  EXPECT_EQ(arg(R"({"kind":"a","market":["m","M"]})").value(),
            std::optional<JobMeta>(JobMeta{.kind = "a", .market = JobMarket{"m", "M"}}));
  EXPECT_FALSE(arg(R"({"kind":"a","market":["m"]})"));
  // By position the long form needs its first six entries, up to the label; only the columns and
  // the two flags may be left out. Five entries are refused further down, and so are ten, one more
  // than the nine members. The compact array is more lenient and accepts two.
  EXPECT_EQ(arg(R"(["translations_import","PRODUCT","de",null,null,null])").value(),
            std::optional<JobMeta>(
                JobMeta{.kind = "translations_import", .resource_type = "PRODUCT", .target_locale = "de"}));
  EXPECT_EQ(arg(R"(["a",null,null,null,null,null,["c"],true])").value(),
            std::optional<JobMeta>(JobMeta{.kind = "a", .columns = {"c"}, .include_variants = true}));
  EXPECT_FALSE(arg(R"(["a",null,null,null,null])"));
  EXPECT_FALSE(arg(R"(["a",null,null,null,null,null,[],false,false,0])"));
}

TEST(JobMetaJson, LogFormNamesEveryMember) {
  EXPECT_EQ(records::job_meta::log_form(std::nullopt), "None");
  // Members that are not set are written as None instead of being left out, and quotes and line
  // breaks in a value are escaped, so the record stays on one line.
  EXPECT_EQ(
      records::job_meta::log_form(JobMeta{.kind = "products_import", .label = "a \"b\"\n"}),
      R"(Some(JobMeta { kind: "products_import", resource_type: None, target_locale: None, market: None, )"
      R"(filter_query: None, label: Some("a \"b\"\n"), columns: [], include_variants: false, include_row_hash: false }))");
  // The counterpart with values: optional members are wrapped in Some, while the kind, the columns
  // and the flags stand bare.
  EXPECT_EQ(records::job_meta::log_form(JobMeta{
                "t", "PRODUCT", "de", JobMarket{"m", "M"}, std::nullopt, std::nullopt, {"x", "y"}, true, false}),
            R"(Some(JobMeta { kind: "t", resource_type: Some("PRODUCT"), target_locale: Some("de"), )"
            R"(market: Some(JobMarket { id: "m", name: "M" }), filter_query: None, label: None, columns: ["x", "y"], )"
            R"(include_variants: true, include_row_hash: false }))");
}
