// resolve_taxonomy_categories: the search term of each name, every page of its search, and the
// match of the whole name, exact first, then without regard to case.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/categories.hpp"
#include "lookups/lookup_support.hpp"
#include "wire/casing.hpp"

using namespace velmorada;
using namespace velmorada::testing;
using namespace velmorada::testing::lookups;
using velmorada::commands::categories::Candidate;
using velmorada::commands::categories::match_category;
using velmorada::commands::categories::search_term;

namespace {

// The first request's document is compared with this text character for character, so even a
// changed blank in the command's query needs the same change here. The page size of 250 in it has
// no effect on the fake, which serves two hits to a page.
const std::string kCatText =
    "query CatSearch($q: String!, $cursor: String) { taxonomy { categories(search: $q, first: 250, after: $cursor) "
    "{ nodes { id fullName } pageInfo { hasNextPage endCursor } } } }";

// A small taxonomy; the search finds every category whose full name contains the term, ignoring
// case, 2 hits to a page so that paging shows.
const std::vector<std::pair<std::string, std::string>> kTaxonomy = {
    {"gid://shopify/TaxonomyCategory/aa", "Apparel & Accessories"},
    {"gid://shopify/TaxonomyCategory/aa-1", "Apparel & Accessories > Clothing"},
    {"gid://shopify/TaxonomyCategory/aa-1-13", "Apparel & Accessories > Clothing > Shirts & Tops"},
    {"gid://shopify/TaxonomyCategory/hg-11-10", "Home & Garden > Kitchen & Dining > Tableware > Mugs"},
    {"gid://shopify/TaxonomyCategory/fr", "Café > Crème Brûlée"},
};

FakeReply taxonomy_search(const RecordedRequest& r) {
  auto lower = [](const std::string& s) { return wire::to_lower(s); };
  std::string term = lower(r.variables["q"]);
  std::vector<std::pair<std::string, std::string>> hits;
  for (const auto& c : kTaxonomy)
    if (lower(c.second).find(term) != std::string::npos) hits.push_back(c);
  // The fake's cursor is simply the offset of the next hit written as text, and null stands for
  // the first page. For "Apparel & Accessories", with three hits, the first page ends with cursor
  // "2" and the second starts there with the one hit left.
  std::size_t start = r.variables["cursor"].is_null() ? 0 : std::stoul(r.variables["cursor"].get<std::string>());
  Json nodes = Json::array();
  for (std::size_t i = start; i < std::min(hits.size(), start + 2); ++i)
    nodes.push_back({{"id", hits[i].first}, {"fullName", hits[i].second}, {"isLeaf", false}});
  // On the last page the cursor is null and more is false, which is what ends the caller's paging.
  bool more = start + 2 < hits.size();
  return FakeReply::data(
      {{"taxonomy", {{"categories", nodes_page(nodes, more, more ? Json(std::to_string(start + 2)) : Json())}}}});
}

Json names_args(Json names) { return store_args({{"names", std::move(names)}}); }

}  // namespace

// The term is what follows the last ">", with or without blanks around that sign. Trimming takes
// the no-break space too but leaves blanks inside the term alone, and a name ending in ">" gives
// an empty term.
TEST(CategorySearchTerm, LastLevelTrimmed) {
  EXPECT_EQ(search_term("Apparel & Accessories > Clothing"), "Clothing");
  EXPECT_EQ(search_term("Apparel & Accessories>Clothing"), "Clothing");
  EXPECT_EQ(search_term("  Mugs  "), "Mugs");
  EXPECT_EQ(search_term("A > "), "");
  EXPECT_EQ(search_term("A > Big  Mugs\u00a0"), "Big  Mugs");
}

TEST(MatchCategory, ExactAnywhereBeatsCaseInsensitiveEarlier) {
  std::vector<Candidate> c = {{"1", "home > mugs"}, {"2", "Home > Mugs"}, {"3", "HOME > MUGS"}};
  // Candidate 1 comes first and matches when case is ignored, but candidate 2 is exact and wins.
  // The exact pass therefore has to cover the whole list before case is ignored.
  EXPECT_EQ(match_category("Home > Mugs", c), "2");
  // After trimming, no candidate is exact and all three match without regard to case, so the first
  // in the list is taken.
  EXPECT_EQ(match_category("  HOME > mugs ", c), "1");
  // Blanks around ">" count in the match, unlike in search_term, so this spelling finds nothing.
  EXPECT_EQ(match_category("Home>Mugs", c), std::nullopt);
  EXPECT_EQ(match_category("CAFÉ > CRÈME", {{"9", "café > crème"}}), "9") << "full Unicode lower-casing";
  // An empty name gets no special treatment and matches a candidate whose name is empty.
  EXPECT_EQ(match_category("", {{"e", ""}}), "e");
  EXPECT_EQ(match_category("x", {}), std::nullopt);
}

TEST(ResolveTaxonomyCategories, ResolvesWholeNamesOverAllPagesOfTheLeafSearch) {
  FakeAdmin fake;
  fake.on("taxonomy", taxonomy_search);
  // The names cover the ways a match can go: "Clothing" alone finds hits but is no whole name, the
  // form without blanks around ">" searches well yet matches nothing, and the repeated name must
  // get its own entry in the result.
  Json names = {"Apparel & Accessories > Clothing",
                "apparel & accessories > clothing > shirts & tops",
                "Clothing",
                "Apparel & Accessories",
                "Apparel & Accessories>Clothing",
                "  Apparel & Accessories > Clothing  ",
                "Apparel & Accessories > Clothing",
                "Toys > Nothing Like It",
                "CAFÉ > CRÈME BRÛLÉE",
                "   "};
  auto mark = LogCapture::get().mark();
  auto r = run("resolve_taxonomy_categories", names_args(names));
  ASSERT_TRUE(r.ok) << r.error();
  // One entry for each name, in the same order: six ids and four nulls, which are the counts the
  // log checks at the end expect.
  std::vector<Json> gids = {"gid://shopify/TaxonomyCategory/aa-1",
                            "gid://shopify/TaxonomyCategory/aa-1-13",
                            nullptr,
                            "gid://shopify/TaxonomyCategory/aa",
                            nullptr,
                            "gid://shopify/TaxonomyCategory/aa-1",
                            "gid://shopify/TaxonomyCategory/aa-1",
                            nullptr,
                            "gid://shopify/TaxonomyCategory/fr",
                            nullptr};
  Json expected = Json::array();
  // fullName gives back the caller's own text, with its outer blanks and its case, not the
  // spelling of the taxonomy.
  for (std::size_t i = 0; i < names.size(); ++i) expected.push_back({{"fullName", names[i]}, {"gid", gids[i]}});
  EXPECT_EQ(r.value(), expected);

  auto reqs = fake.graphql_requests();
  EXPECT_EQ(reqs.at(0).document, kCatText);
  // The cursor is sent as an explicit null on the first page, not left out.
  EXPECT_EQ(reqs.at(0).variables, Json({{"q", "Clothing"}, {"cursor", nullptr}}));
  // "Clothing" hits two categories: one page. "Apparel & Accessories" hits three: two pages.
  std::vector<std::string> terms;
  for (const auto& q : reqs) terms.push_back(q.variables["q"]);
  EXPECT_EQ(std::count(terms.begin(), terms.end(), "Apparel & Accessories"), 2);
  // The empty term is contained in all five categories, which makes pages of 2, 2 and 1.
  EXPECT_EQ(std::count(terms.begin(), terms.end(), ""), 3) << "a blank name reads every page of the empty search";
  EXPECT_EQ(LogCapture::get().matching(mark, {"resolved taxonomy categories", "resolved=6 total=10"}).size(), 1u);
  EXPECT_EQ(LogCapture::get().matching(mark, {"DEBUG", "category resolved", "resolved=false"}).size(), 4u);
}

// With no names there is nothing to search, yet the call succeeds with an empty list and still
// logs its summary line.
TEST(ResolveTaxonomyCategories, EmptyListSendsNothing) {
  FakeAdmin fake;
  // The mark limits the search to lines logged from here on, so the summaries of earlier runs are
  // not counted.
  auto mark = LogCapture::get().mark();
  auto r = run("resolve_taxonomy_categories", names_args(Json::array()));
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value(), Json::array());
  EXPECT_TRUE(fake.graphql_requests().empty());
  EXPECT_EQ(LogCapture::get().matching(mark, {"resolved taxonomy categories", "resolved=0 total=0"}).size(), 1u);
}

TEST(ResolveTaxonomyCategories, MissingMembersEndTheSearchWithoutError) {
  for (const Json& data :
       {Json::object(), Json{{"taxonomy", Json::object()}}, Json{{"taxonomy", {{"categories", {{"nodes", "x"}}}}}}}) {
    // A new fake for each reply shape lets the request count below start from zero; exactly one
    // request shows that a malformed page is neither retried nor followed by another.
    FakeAdmin fake;
    fake.on_data("taxonomy", data);
    auto r = run("resolve_taxonomy_categories", names_args({"Mugs"}));
    ASSERT_TRUE(r.ok) << r.error();
    EXPECT_EQ(r.value()[0]["gid"], nullptr);
    EXPECT_EQ(fake.graphql_requests().size(), 1u);
  }
}

TEST(ResolveTaxonomyCategories, AnyFailedSearchFailsTheWholeCall) {
  FakeAdmin fake;
  // "Mugs" and "Clothing" fill one page each, calls 1 and 2; "Apparel & Accessories" needs calls 3
  // and 4. The failure thus comes after two names are already done, and the call still returns the
  // error instead of a partial result.
  int calls = 0;
  fake.on("taxonomy", [&](const RecordedRequest& r) {
    // The third name's second page fails.
    return ++calls == 4 ? throttled_reply() : taxonomy_search(r);
  });
  auto r = run("resolve_taxonomy_categories", names_args({"Mugs", "Clothing", "Apparel & Accessories"}));
  EXPECT_EQ(r.error(), "Shopify GraphQL error: Throttled");

  auto args = names_args({"Mugs"});
  // An empty domain is refused with a message of its own, even though the names are good.
  args["domain"] = "";
  EXPECT_EQ(run("resolve_taxonomy_categories", args).error(), "Store domain cannot be empty.");
  // A name that is not a string fails the call; only the failure is checked, not its wording.
  EXPECT_FALSE(run("resolve_taxonomy_categories", names_args({"a", 5})).ok);
}
