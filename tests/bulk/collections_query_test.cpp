// The collection export query built from columns, kind and filter, and the GraphQL string quoting
// that keeps outside text inside its string.
#include <gtest/gtest.h>

#include "commands/collections.hpp"
#include "fake/fake_admin.hpp"
#include "graphql/text.hpp"

using namespace velmorada;
using commands::collections::build_collections_query;
using commands::collections::CollectionTypeFilter;
using commands::collections::force_backbone;

namespace {

// Compares the GraphQL text of collection exports with complete expected strings, from quoting a
// single value up to the finished query. Columns, a kind and a filter go in, and the tests follow
// them through column completion, the test for an OR outside groups and quotes, and the assembly
// of selection and search text. The two constants hold selections that many expected texts share;
// both begin with a space so that they can be appended straight after "id handle". Built queries
// are also recorded for the schema check, so a wrong expected text and an invalid query show up
// separately.
const std::string kRuleSet =
    " ruleSet { appliedDisjunctively rules { column relation condition conditionObject { ... on "
    "CollectionRuleMetafieldCondition { metafieldDefinition { namespace key } } } } }";
// Kept apart from the rule set because a query for smart collections alone leaves this selection
// out, even when "products" was chosen as a column.
const std::string kProducts = " products { edges { node { id handle } } }";

}  // namespace

TEST(GraphQLText, QuotesOutsideText) {
  struct Case {
    std::string in;
    std::string out;
  };
  for (const auto& c : std::vector<Case>{{"", R"("")"},
                                         {"title:Summer*", R"("title:Summer*")"},
                                         {R"(a"b)", R"("a\"b")"},
                                         {R"(a\b)", R"("a\\b")"},
                                         {R"(\")", R"("\\\"")"},
                                         {"line\nnext\r\tend", R"("line\nnext\r\tend")"},
                                         {std::string("nul\0x", 5), R"("nul\u0000x")"},
                                         {"\x01\x1f\x7f\b\f", R"("\u0001\u001F\u007F\b\f")"},
                                         {"größe ✓", "\"größe ✓\""}})
    EXPECT_EQ(graphql::quote(c.in), c.out) << c.in;
}

TEST(CollectionsQuery, ForceBackbone) {
  using L = std::vector<std::string>;
  struct Case {
    L in;
    L out;
  };
  // Chosen columns keep their order and their first occurrence; whichever of handle, type, rules
  // and products is absent is then appended in that order. So products, seoTitle, rules gains only
  // handle and type at the end. Names are compared exactly and unknown ones are kept: "Title"
  // stays in the list here, although it selects nothing in the query.
  for (const auto& c : std::vector<Case>{
           {{}, {"handle", "type", "rules", "products"}},
           {{"title", "title", "handle"}, {"title", "handle", "type", "rules", "products"}},
           {{"products", "seoTitle", "rules"}, {"products", "seoTitle", "rules", "handle", "type"}},
           {{"title", "metafields.custom.season"},
            {"title", "metafields.custom.season", "handle", "type", "rules", "products"}},
           {{"Title", "vendor", "image"}, {"Title", "vendor", "image", "handle", "type", "rules", "products"}}})
    EXPECT_EQ(force_backbone(c.in), c.out);
}

TEST(CollectionsQuery, WorkedExample) {
  std::string q =
      build_collections_query({"title", "metafields.custom.season"}, CollectionTypeFilter::Smart, "  title:Summer*  ");
  // The filter loses its outer blanks before it is joined to the kind with AND. The metafield
  // column is split into namespace "custom" and key "season", which also form the alias
  // mf_custom_season. No products selection follows the rule set, because the kind is Smart.
  EXPECT_EQ(
      q,
      "{ collections(query: \"collection_type:smart AND title:Summer*\") { edges { node { id handle title ruleSet "
      "{ appliedDisjunctively rules { column relation condition conditionObject { ... on "
      "CollectionRuleMetafieldCondition { metafieldDefinition { namespace key } } } } } mf_custom_season: "
      "metafield(namespace: \"custom\", key: \"season\") { value type } } } } }");
  // Pins the length of the shared constant, so an accidental edit of the rule set is noticed even
  // if the expected texts built from it change along with it.
  EXPECT_EQ(kRuleSet.size(), 171u);
  velmorada::testing::record_document(q);
}

TEST(CollectionsQuery, SelectionAndSearchText) {
  // `type` holds the kind as text rather than as the enum, so the cases also cover how unusual
  // spellings are converted. `name` labels the failing case, because the queries are too long to
  // tell apart quickly.
  struct Case {
    const char* name;
    std::vector<std::string> columns;
    std::string type;
    std::string filter;
    std::string query;
  };
  // The selection when no optional column adds anything and products are included. Title and the
  // other plain fields go between "handle" and the rule set, so a case that chooses them has to
  // spell out its text instead of using this one.
  const std::string backbone = "id handle" + kRuleSet + kProducts;
  // Selections follow a fixed order whatever the order of the columns, and a repeated column adds
  // its piece once. A metafield column splits at the first dot after its prefix:
  // "metafields.a.b.c" gives namespace "a" and key "b.c". Characters unfit for an alias become
  // underscores, so keys "a-b" and "a_b" both give mf_custom_a_b and the second gets the suffix
  // _R2. A root OR is put in parentheses only beside a kind condition, so that the kind applies to
  // both alternatives.
  const std::vector<Case> cases = {
      {"nothing chosen, both kinds", {}, "both", "", "{ collections { edges { node { " + backbone + " } } } }"},
      {"blank filter", {}, "both", " \t ", "{ collections { edges { node { " + backbone + " } } } }"},
      {"smart alone leaves products out",
       {"products"},
       "smart",
       "",
       "{ collections(query: \"collection_type:smart\") { edges { node { id handle" + kRuleSet + " } } } }"},
      {"custom with filter",
       {},
       "custom",
       "title:A*",
       "{ collections(query: \"collection_type:custom AND title:A*\") { edges { node { " + backbone + " } } } }"},
      {"filter alone",
       {},
       "both",
       " updated_at:>2024 ",
       "{ collections(query: \"updated_at:>2024\") { edges { node { " + backbone + " } } } }"},
      {"other spellings mean both kinds", {}, "Smart", "", "{ collections { edges { node { " + backbone + " } } } }"},
      {"upper case means both kinds", {}, "SMART", "", "{ collections { edges { node { " + backbone + " } } } }"},
      {"empty kind means both kinds", {}, "", "", "{ collections { edges { node { " + backbone + " } } } }"},
      {"fixed selection order",
       {"seoDescription", "imageAlt", "templateSuffix", "sortOrder", "descriptionHtml", "title", "title"},
       "both",
       "",
       "{ collections { edges { node { id handle title descriptionHtml sortOrder templateSuffix" + kRuleSet +
           kProducts + " image { url altText } seo { title description } } } } }"},
      {"both image columns add the piece once",
       {"imageSrc", "imageAlt", "seoTitle"},
       "both",
       "",
       "{ collections { edges { node { " + backbone + " image { url altText } seo { title description } } } } }"},
      {"unknown columns add nothing",
       {"Title", "vendor", "image", "metafields.custom"},
       "both",
       "",
       "{ collections { edges { node { " + backbone + " } } } }"},
      {"key with dots, empty namespace",
       {"metafields.a.b.c", "metafields..k"},
       "both",
       "",
       "{ collections { edges { node { " + backbone +
           " mf_a_b_c: metafield(namespace: \"a\", key: \"b.c\") { value type }"
           " mf__k: metafield(namespace: \"\", key: \"k\") { value type } } } } }"},
      {"coinciding aliases are numbered",
       {"metafields.custom.a-b", "metafields.custom.a_b"},
       "both",
       "",
       "{ collections { edges { node { " + backbone +
           " mf_custom_a_b: metafield(namespace: \"custom\", key: \"a-b\") { value type }"
           " mf_custom_a_b_R2: metafield(namespace: \"custom\", key: \"a_b\") { value type } } } } }"},
      {"namespace and key stay inside their strings",
       {"metafields.x\") { id } y: metafield(key: \"z.k\\\"\n"},
       "both",
       "",
       "{ collections { edges { node { " + backbone +
           " mf_x_____id___y__metafield_key___z_k___: metafield(namespace: \"x\\\") { id } y: metafield(key: \\\"z\", "
           "key: \"k\\\\\\\"\\n\") { value type } } } } }"},
      {"a root OR stays one condition under the kind",
       {},
       "custom",
       " title:a OR title:b ",
       "{ collections(query: \"collection_type:custom AND (title:a OR title:b)\") { edges { node { " + backbone +
           " } } } }"},
      {"a root OR with both kinds needs no parentheses",
       {},
       "both",
       "title:a OR title:b",
       "{ collections(query: \"title:a OR title:b\") { edges { node { " + backbone + " } } } }"},
      {"a nested OR is already grouped",
       {},
       "smart",
       "title:a AND (title:b OR title:c)",
       "{ collections(query: \"collection_type:smart AND title:a AND (title:b OR title:c)\") { edges { node { id "
       "handle" +
           kRuleSet + " } } } }"},
      {"OR inside a quoted value is text",
       {},
       "custom",
       "title:'x OR y'",
       "{ collections(query: \"collection_type:custom AND title:'x OR y'\") { edges { node { " + backbone + " } } } }"},
      {"filter quote and backslash",
       {},
       "both",
       R"(title:"a\b")",
       "{ collections(query: \"title:\\\"a\\\\b\\\"\") { edges { node { " + backbone + " } } } }"},
      {"filter line breaks cannot end the string",
       {},
       "custom",
       "title:a\n\") { id } x: shop { name",
       "{ collections(query: \"collection_type:custom AND title:a\\n\\\") { id } x: shop { name\") { edges { node { " +
           backbone + " } } } }"},
  };
  for (const auto& c : cases) {
    // Only the exact lower-case words narrow the kind in these cases; "Smart", "SMART" and an
    // empty text all come out as both kinds, with no collection_type condition in the search text.
    std::string q = build_collections_query(c.columns, commands::collections::collection_type_from(c.type), c.filter);
    EXPECT_EQ(q, c.query) << c.name;
    // Whatever the outside text, the query stays one valid collections query for the schema check.
    velmorada::testing::record_document(q);
  }
}

TEST(CollectionsQuery, TopLevelOr) {
  struct Case {
    const char* filter;
    bool top_level_or;
  };
  // OR counts only as an upper-case word of its own, outside parentheses and quotes; a tab or line
  // break separates words as a space does. Backslashes decide where a quoted value ends: in 'a\\'
  // the second backslash is the escaped one, the quote closes and the OR counts, while in 'a\' the
  // quote itself is escaped and the OR stays inside the value. A closing parenthesis without an
  // opening one does not hide an OR that follows it.
  for (auto c : std::initializer_list<Case>{{"title:a OR title:b", true},
                                            {"OR", true},
                                            {"title:a\tOR\ntitle:b", true},
                                            {"(title:a OR title:b) AND handle:x", false},
                                            {"-(title:a OR title:b)", false},
                                            {"title:'a OR b'", false},
                                            {"title:\"a OR b\"", false},
                                            {"title:'it\\'s OR not'", false},
                                            {R"(title:'a\\' OR title:b)", true},
                                            {R"(title:'a\' OR title:b)", false},
                                            {"title:ORANGE", false},
                                            {"vendor:OR", false},
                                            {"title:a or title:b", false},
                                            {"(title:a) OR (title:b)", true},
                                            {"title:a) OR (title:b", true},
                                            {"", false}})
    EXPECT_EQ(commands::collections::has_top_level_or(c.filter), c.top_level_or) << c.filter;
}
