// The translation import plan: the pure core as a table over small CSVs with a fixed digest map,
// then the command against the fake Admin API (paging for digests, markets, failures), a round
// trip from an exported CSV, and the plan run through the bulk import start.
#include <gtest/gtest.h>

#include "commands/translation_import_plan.hpp"
#include "fake/fake_admin.hpp"
#include "support/invoke.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"
#include "translations/translations_support.hpp"

namespace tp = velmorada::commands::translation_import_plan;
using namespace velmorada;
using velmorada::records::MarketSummary;
using velmorada::testing::FakeAdmin;
using velmorada::testing::FakeReply;
using velmorada::testing::invoke;
using velmorada::testing::LogCapture;
using velmorada::testing::TestApp;

namespace {

// Keyed by the short id that a CSV carries, with the full gid and a digest per field. The tables
// use its gaps: 1024 has no "handle", 2048 neither "body_html" nor "handle", so rows for these
// have no digest to send. abc-7 belongs to a Collection although its rows say PRODUCT, which shows
// that the gid comes from this map and not from the Type column.
const velmorada::translations::DigestMap kDigests = {
    {"1024", {"gid://shopify/Product/1024", {{"title", "d-t"}, {"body_html", "d-b"}}}},
    {"2048", {"gid://shopify/Product/2048", {{"title", "e-t"}}}},
    {"abc-7", {"gid://shopify/Collection/abc-7", {{"title", "c-t"}}}},
};
// Two markets share the name "Twin", so a row naming it cannot be given one id.
const std::vector<MarketSummary> kMarkets = {{"gid://shopify/Market/1", "France"},
                                             {"gid://shopify/Market/2", "Canada"},
                                             {"gid://shopify/Market/3", "Twin"},
                                             {"gid://shopify/Market/4", "Twin"}};

constexpr const char* kMissingColumns =
    "CSV missing required columns ('Identification', 'Field', 'Translated content') \xE2\x80\x94 not a translations "
    "export";

velmorada::translations::TranslationImportPlan plan_of(const std::string& csv,
                                                       const velmorada::translations::DigestMap& digests = kDigests,
                                                       const std::vector<MarketSummary>& markets = kMarkets) {
  auto records = velmorada::testing::parse_csv(csv);
  std::vector<std::string> headers = records.empty() ? std::vector<std::string>{} : records.front();
  // With no records both iterators are end(), which gives an empty range; begin() + 1 would step
  // past the end of an empty vector. An empty CSV thus reaches the core as no headers and no rows.
  std::vector<std::vector<std::string>> rows(records.empty() ? records.end() : records.begin() + 1, records.end());
  return velmorada::translations::build_translation_import_plan_core(headers, rows, "fr", digests, markets);
}

// Builds the expected JSON as text, since the plan's jsonl is compared byte for byte, key order
// included. marketId is left out, not set to null, for a translation that holds for all markets.
// Nothing is escaped here, so the arguments must hold no quotes, backslashes or line feeds.
std::string t(const char* key, const char* digest, const char* value, const char* market = nullptr) {
  std::string s = std::string(R"({"key":")") + key + R"(","locale":"fr",)";
  if (market) s += std::string(R"("marketId":")") + market + R"(",)";
  return s + R"("translatableContentDigest":")" + digest + R"(","value":")" + value + R"("})";
}
std::string line(const char* gid, std::initializer_list<std::string> translations) {
  std::string s = std::string(R"({"resourceId":")") + gid + R"(","translations":[)";
  bool first = true;
  for (const auto& x : translations) s += (first ? "" : ",") + x, first = false;
  return s + "]}";
}

}  // namespace

TEST(TranslationImportPlanCore, TableOfSmallFiles) {
  struct Case {
    const char* name;
    std::string csv;
    std::vector<std::string> lines;
    // The order of the checks decides where a row is counted. The row with neither Identification
    // nor value counts in skipped_rows, not skipped_empty, so the missing column is looked at
    // first; the abc-7 row in "de" without a value counts as empty and not as another locale.
    std::uint64_t skipped_empty = 0, skipped_rows = 0, skipped_other_locale = 0;
    // unmatched holds the Identification after one leading apostrophe is taken off: "''1024" is
    // reported as "'1024", and a full gid does not match because the map is keyed by short id.
    // missing gets one entry per row, so "1024/handle" appears twice, and it is grouped by
    // resource, not in file order. Market warnings come once per name, however many rows use it.
    std::vector<std::string> unmatched = {}, missing = {}, warnings = {};
  };
  // The columns of an exported CSV. Cases with their own header show that columns are found by
  // trimmed, case-sensitive name, and that Market and Locale may be absent.
  const std::string header = "Type,Identification,Field,Locale,Market,Status,Default content,Translated content\n";
  // In the locale case "de" and "en" are left out and make the count 2, " FR " is accepted after
  // trimming and without regard to case, and a blank Locale is taken as the target. In the market
  // case two rows name Mexico but one warning results; of the four rows for 1024 the one with "
  // France " survives, because blanks are trimmed, while "(All Markets)" in other letters is not
  // recognised.
  std::vector<Case> cases = {
      {"trimmed headers, no Market column",
       " Identification ,Field, Translated content \n'1024,title,  Titre  \n",
       {line("gid://shopify/Product/1024", {t("title", "d-t", "Titre")})}},
      {"header in another case is not recognised",
       "identification,Field,Translated content\n'1024,title,Titre\n",
       {},
       0,
       0,
       0,
       {},
       {},
       {kMissingColumns}},
      {"no headers at all", "", {}, 0, 0, 0, {}, {}, {kMissingColumns}},
      {"header row only", header, {}},
      {"rows A, B, A give A's line first with both translations",
       header + "PRODUCT,'1024,title,fr,(all markets),missing,Red,Rouge\n"
                "PRODUCT,'2048,title,fr,,missing,Blue,Bleu\n"
                "PRODUCT,'1024,body_html,fr,France,missing,Soft,Doux\n",
       {line("gid://shopify/Product/1024",
             {t("title", "d-t", "Rouge"), t("body_html", "d-b", "Doux", "gid://shopify/Market/1")}),
        line("gid://shopify/Product/2048", {t("title", "e-t", "Bleu")})}},
      {"same field for two markets gives two objects in one line",
       header + "PRODUCT,abc-7,title,fr,France,missing,x,Été\nPRODUCT,abc-7,title,fr,Canada,missing,x,\"Été, CA\"\n",
       {line("gid://shopify/Collection/abc-7", {t("title", "c-t", "Été", "gid://shopify/Market/1"),
                                                t("title", "c-t", "Été, CA", "gid://shopify/Market/2")})}},
      {"empty values, missing identification or field",
       header + "PRODUCT,'1024,title,fr,,missing,x,   \nPRODUCT,,title,fr,,missing,x,\nPRODUCT,'1024,,fr,,,x,Valeur\n"
                "PRODUCT, ,title,fr,,,x,Valeur\nshort row\n",
       {},
       1,
       4},
      {"markets unknown, in another case or shared warn once each and drop their rows",
       header + "P,'1024,title,fr,Mexico,,x,A\nP,'2048,title,fr,Mexico,,x,B\nP,'1024,title,fr,(All Markets),,x,C\n"
                "P,'1024,title,fr,Twin,,x,D\nP,'1024,title,fr, France ,,x,E\n",
       {line("gid://shopify/Product/1024", {t("title", "d-t", "E", "gid://shopify/Market/1")})},
       0,
       0,
       0,
       {},
       {},
       {"Market 'Mexico' not found in this shop's markets", "Market '(All Markets)' not found in this shop's markets",
        "Market 'Twin' is ambiguous (multiple markets share this name)"}},
      {"unmatched identifications and missing digests",
       header +
           "P,''1024,title,fr,,,x,A\nP,gid://shopify/Product/1024,title,fr,,,x,B\nP,'1024,handle,fr,,,x,C\n"
           "P,'2048,body_html,fr,,,x,D\nP,'2048,handle,fr,,,x,E\nP,'1024,handle,fr,,,x,F\nP,'1024,title,fr,,,x,G\n",
       {line("gid://shopify/Product/1024", {t("title", "d-t", "G")})},
       0,
       0,
       0,
       {"'1024", "gid://shopify/Product/1024"},
       {"1024/handle", "1024/handle", "2048/body_html", "2048/handle"}},
      {"rows of another locale are never registered under the target",
       header + "P,'1024,title,de,,,x,Rot\nP,'1024,title, FR "
                ",,,x,Rouge\nP,'2048,title,,,,x,Bleu\nP,'2048,title,en,,,x,Blue\n"
                "P,'abc-7,title,de,,,x,\n",
       {line("gid://shopify/Product/1024", {t("title", "d-t", "Rouge")}),
        line("gid://shopify/Product/2048", {t("title", "e-t", "Bleu")})},
       1,
       0,
       2,
       {},
       {},
       {"2 rows left out because their Locale is not 'fr' (the locale chosen for this import)"}},
      {"one row of another locale",
       header + "P,'1024,title,de,,,x,Rot\n",
       {},
       0,
       0,
       1,
       {},
       {},
       {"1 row left out because its Locale is not 'fr' (the locale chosen for this import)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto plan = plan_of(c.csv);
    std::string jsonl;
    // Line feeds go between lines and not after the last, which the final check of the loop also
    // demands of the plan. No lines give an empty string.
    for (std::size_t i = 0; i < c.lines.size(); ++i) jsonl += (i ? "\n" : "") + c.lines[i];
    EXPECT_EQ(plan.jsonl, jsonl);
    EXPECT_EQ(plan.line_count, c.lines.size());
    // One line per resource: rows of one product scattered through the file are gathered into a
    // single line at the place of its first row, so the two counts agree.
    EXPECT_EQ(plan.resource_count, plan.line_count);
    EXPECT_EQ(plan.skipped_empty, c.skipped_empty);
    EXPECT_EQ(plan.skipped_rows, c.skipped_rows);
    EXPECT_EQ(plan.skipped_other_locale, c.skipped_other_locale);
    EXPECT_EQ(plan.unmatched_resources, c.unmatched);
    EXPECT_EQ(plan.missing_digest_keys, c.missing);
    EXPECT_EQ(plan.guard_warnings, c.warnings);
    EXPECT_EQ(plan.mutation, velmorada::translations::kMutation);
    EXPECT_FALSE(plan.jsonl.ends_with('\n'));
  }
}

// Only a translation the user changed is sent: a row that holds the store's current translation for
// its key, locale and market is counted as unchanged, so an outdated translation is not marked up
// to date by a file nobody edited.
TEST(TranslationImportPlanCore, RowsHoldingTheCurrentTranslationAreNotSent) {
  // current is keyed by market id, with an empty key for translations that hold for all markets,
  // and then by field. Working on a copy leaves kDigests without current values, so rows in the
  // other table are not dropped as unchanged.
  velmorada::translations::DigestMap digests = kDigests;
  digests["1024"].current = {{"", {{"title", "Titre"}, {"body_html", "<p>Doux</p>\n"}}},
                             {"gid://shopify/Market/1", {{"title", "Titre FR"}}}};
  struct Case {
    const char* name;
    std::string row;  // Identification,Field,Market,Translated content
    std::vector<std::string> lines;
    std::uint64_t unchanged;
  };
  // A row is compared with the entry for its own market. "Titre" under Canada, which has no entry,
  // is sent although it equals the all-markets text, because Canada has no translation of its own
  // yet; "Titre FR" for all markets differs from "Titre" and is sent too. Blanks around a value,
  // or CR LF against a stored line feed, do not count as an edit.
  const std::vector<Case> cases = {
      {"unchanged, all markets", "'1024,title,,Titre", {}, 1},
      {"unchanged with blanks around it", "'1024,title,(all markets),  Titre  ", {}, 1},
      {"unchanged, re-saved with CR LF inside the cell", "'1024,body_html,,\"<p>Doux</p>\r\n\"", {}, 1},
      {"edited, all markets",
       "'1024,title,,Titre neuf",
       {line("gid://shopify/Product/1024", {t("title", "d-t", "Titre neuf")})},
       0},
      {"unchanged for its market", "'1024,title,France,Titre FR", {}, 1},
      {"edited for its market",
       "'1024,title,France,Titre FR 2",
       {line("gid://shopify/Product/1024", {t("title", "d-t", "Titre FR 2", "gid://shopify/Market/1")})},
       0},
      {"the all-markets text under a market that has none of its own",
       "'1024,title,Canada,Titre",
       {line("gid://shopify/Product/1024", {t("title", "d-t", "Titre", "gid://shopify/Market/2")})},
       0},
      {"a market's text for all markets",
       "'1024,title,,Titre FR",
       {line("gid://shopify/Product/1024", {t("title", "d-t", "Titre FR")})},
       0},
      {"a key without a translation yet",
       "'2048,title,,Bleu",
       {line("gid://shopify/Product/2048", {t("title", "e-t", "Bleu")})},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // There is no Locale column here, so the rows are taken to be in the target locale.
    auto plan = plan_of("Identification,Field,Market,Translated content\n" + c.row + "\n", digests);
    std::string jsonl;
    for (std::size_t i = 0; i < c.lines.size(); ++i) jsonl += (i ? "\n" : "") + c.lines[i];
    EXPECT_EQ(plan.jsonl, jsonl);
    EXPECT_EQ(plan.line_count, c.lines.size());
    EXPECT_EQ(plan.skipped_unchanged, c.unchanged);
  }
  // The ids of the markets the rows name, once each, for the lookup of their own translations.
  auto ids = velmorada::translations::named_market_ids(
      {"Identification", " Market "},
      {{"1", "Canada"}, {"2", "France"}, {"3", "Canada"}, {"4", "Twin"}, {"5", "Mars"}, {"6", "(all markets)"}, {"7"}},
      kMarkets);
  // Ids come in the order of first mention, so Canada precedes France, and Canada's second row
  // adds nothing. "Twin" is ambiguous, "Mars" is unknown, "(all markets)" has no id, and the row
  // "7" is too short to have a market. The header is matched after trimming.
  EXPECT_EQ(ids, (std::vector<std::string>{"gid://shopify/Market/2", "gid://shopify/Market/1"}));
}

TEST(TranslationImportPlanCore, WithoutLiveResourcesOrMarkets) {
  // With an empty digest map the first row is reported by its short id. The second stops at its
  // unknown market, which is checked before the resource, so 2048 is not listed as unmatched.
  auto plan = plan_of("Identification,Field,Translated content,Market\n'1024,title,A,\n'2048,title,B,France\n", {}, {});
  EXPECT_EQ(plan.unmatched_resources, std::vector<std::string>{"1024"});
  EXPECT_EQ(plan.guard_warnings, std::vector<std::string>{"Market 'France' not found in this shop's markets"});
  EXPECT_EQ(plan.line_count, 0u);
  EXPECT_EQ(
      wire::to_json(plan).dump(),
      std::string(R"({"jsonl":"","mutation":")") + std::string(velmorada::translations::kMutation) +
          R"(","lineCount":0,"resourceCount":0,"skippedEmpty":0,"skippedRows":0,"skippedOtherLocale":0,"skippedUnchanged":0,"unmatchedResources":["1024"],"missingDigestKeys":[],"guardWarnings":["Market 'France' not found in this shop's markets"]})");
  // The length guards the mutation text against an unnoticed edit, since the comparison above
  // would change along with the constant.
  EXPECT_EQ(std::string(velmorada::translations::kMutation).size(), 228u);

  // The short id is what follows the last slash, whatever stands before it, and nothing when the
  // text ends in a slash.
  EXPECT_EQ(velmorada::translations::short_id_of("gid://shopify/Product/5"), "5");
  EXPECT_EQ(velmorada::translations::short_id_of("gid://shopify/Product/"), "");
  EXPECT_EQ(velmorada::translations::short_id_of("Product/5"), "5");
  EXPECT_EQ(velmorada::translations::short_id_of("gid://shop"), "shop");
}

namespace {

// A null digest stands for a field the shop lists without one; a row for it ends up in
// missingDigestKeys. The remaining values are fixed, as the tests depend on key and digest.
Json content(const char* key, const char* digest) {
  return {{"key", key},
          {"value", "v"},
          {"digest", digest ? Json(digest) : Json(nullptr)},
          {"locale", "en"},
          {"type", "SINGLE_LINE_TEXT_FIELD"}};
}
// translations is empty, so with this node no row can count as unchanged; the test that needs
// stored translations uses resources_by_market.
Json node(const char* gid, Json contents) {
  return {
      {"node", {{"resourceId", gid}, {"translatableContent", std::move(contents)}, {"translations", Json::array()}}}};
}
FakeReply page(Json edges, Json cursor, bool more) {
  return FakeReply::data(
      {{"translatableResources",
        {{"edges", std::move(edges)}, {"pageInfo", {{"endCursor", cursor}, {"hasNextPage", more}}}}}});
}
Json markets_data() {
  return {{"markets",
           {{"edges", Json::array({{{"node", {{"id", "gid://shopify/Market/1"}, {"name", "France"}}}},
                                   {{"node", {{"id", "gid://shopify/Market/2"}, {"name", "Canada"}}}}})}}}};
}

// Runs the whole command against the fake, which must answer for the resources, page by page, and
// for the markets. The caller sends the CSV content and the target; the command reads digests and
// market ids live.
class TranslationImportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    LogCapture::instance().clear();
    // Two entries are special: body_html of 1024 has a null digest, and 2048 lists "title" twice,
    // with "old" and then "e-t". The paging test expects "e-t", so the later entry wins. The last
    // page has no cursor and says that nothing follows.
    fake.on_sequence(
        "translatableResources",
        {page(Json::array({node("gid://shopify/Product/1024",
                                Json::array({content("title", "d-t"), content("body_html", nullptr)}))}),
              "c1", true),
         page(Json::array({node("gid://shopify/Product/2048",
                                Json::array({content("title", "old"), content("title", "e-t")}))}),
              "c2", true),
         page(Json::array({node("gid://shopify/Collection/abc-7", Json::array({content("title", "c-t")}))}), nullptr,
              false)});
    fake.on_data("markets", markets_data());
  }
  Json args(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows) const {
    return {{"domain", "test-shop"}, {"token", "shpat_plan"}, {"resourceType", "PRODUCT"},
            {"targetLocale", "fr"},  {"headers", headers},    {"rows", rows}};
  }
  FakeAdmin fake;
  std::shared_ptr<TestApp> app = std::make_shared<TestApp>();
};

}  // namespace

TEST_F(TranslationImportCommand, PagesForDigestsThenReadsMarkets) {
  auto r = invoke(
      "build_translation_import_plan",
      args(
          {"Identification", "Field", "Market", "Translated content"},
          {{"'1024", "title", "France", "Titre"}, {"'1024", "body_html", "", "Corps"}, {"'2048", "title", "", "Bleu"}}),
      app);
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value()["jsonl"],
            line("gid://shopify/Product/1024", {t("title", "d-t", "Titre", "gid://shopify/Market/1")}) + "\n" +
                line("gid://shopify/Product/2048", {t("title", "e-t", "Bleu")}));
  EXPECT_EQ(r.value()["missingDigestKeys"], Json::array({"1024/body_html"}));

  auto reqs = fake.graphql_requests();
  ASSERT_EQ(reqs.size(), 5u);
  // Each request passes on the endCursor of the page before, and the first has none to pass. The
  // null marketId asks for the translations that hold for all markets.
  EXPECT_EQ(reqs[0].variables["after"], nullptr);
  EXPECT_EQ(reqs[1].variables["after"], "c1");
  EXPECT_EQ(reqs[2].variables["after"], "c2");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(reqs[i].variables["first"], 250);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(reqs[i].variables["marketId"], nullptr);
  // Markets are read after the last page. The lookup for France has to follow, because its id is
  // known only from that answer.
  EXPECT_EQ(reqs[3].root_field, "markets");
  // The market the file names has its own translations read, to compare its rows with.
  EXPECT_EQ(reqs[4].root_field, "translatableResources");
  EXPECT_EQ(reqs[4].variables["marketId"], "gid://shopify/Market/1");
  EXPECT_EQ(
      LogCapture::instance().matching({"fetched live digests; building translation import plan", "resources=3"}).size(),
      1u);
  EXPECT_EQ(
      LogCapture::instance().matching({"translation import plan built", "line_count=2", "missing_digests=1"}).size(),
      1u);
}

namespace {

// A store translation as the platform lists it; `market` null for one that holds for all markets.
Json translation(const char* key, const char* value, bool outdated, const char* market = nullptr) {
  return {{"key", key},
          {"value", value},
          {"locale", "fr"},
          {"outdated", outdated},
          {"updatedAt", "2026-07-01T00:00:00Z"},
          {"market", market ? Json{{"id", market}} : Json(nullptr)}};
}

// translatableResources as the platform answers it: `translations(locale:, marketId:)` lists the
// translations of the market asked for, or those for all markets when none is.
FakeReply resources_by_market(const velmorada::testing::RecordedRequest& req) {
  const Json stored = Json::array({
      {{"resourceId", "gid://shopify/Product/1024"},
       {"translatableContent",
        Json::array({content("title", "d-t"), content("body_html", "d-b"), content("meta_title", "d-m")})},
       {"translations",
        Json::array({translation("title", "Chemise rouge", false), translation("body_html", "Coton", true),
                     translation("meta_title", "Chemise", true, "gid://shopify/Market/2")})}},
      {{"resourceId", "gid://shopify/Product/2048"},
       {"translatableContent", Json::array({content("title", "e-t")})},
       {"translations", Json::array({translation("title", "Bleu", true, "gid://shopify/Market/1")})}},
  });
  const Json& market = req.variables["marketId"];
  Json edges = Json::array();
  // Each node is copied, so stored stays whole while translations is cut down. A null marketId
  // keeps title and body_html of 1024 and nothing for 2048; Market/2 keeps only meta_title,
  // Market/1 only "Bleu". A resource is listed with its digests even when no translation is left.
  for (Json node : stored) {
    Json kept = Json::array();
    for (const auto& tr : node["translations"])
      if ((market.is_null() && tr["market"].is_null()) || (!tr["market"].is_null() && tr["market"]["id"] == market))
        kept.push_back(tr);
    node["translations"] = std::move(kept);
    edges.push_back({{"node", std::move(node)}});
  }
  return page(std::move(edges), nullptr, false);
}

}  // namespace

TEST_F(TranslationImportCommand, OnlyEditedTranslationsAreSent) {
  Json markets = {{"markets",
                   {{"edges", Json::array({{{"node", {{"id", "gid://shopify/Market/1"}, {"name", "France"}}}},
                                           {{"node", {{"id", "gid://shopify/Market/2"}, {"name", "Canada"}}}}})}}}};
  fake.on_data("markets", markets);
  // Takes the place of the three pages from SetUp with a handler that answers by marketId. It uses
  // up no replies, so a case can make as many lookups as it needs: one without a market and one
  // for each market named.
  fake.on("translatableResources", resources_by_market);
  const std::vector<std::string> headers = {"Type",   "Identification", "Field",           "Locale",
                                            "Market", "Status",         "Default content", "Translated content"};
  // The default content "x" differs from the stored "v" in each row and has no effect; what makes
  // a row an edit is its translated text.
  auto csv_row = [](const char* id, const char* field, const char* market, const char* status, const char* value) {
    return std::vector<std::string>{"PRODUCT", id, field, "fr", market, status, "x", value};
  };
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    std::string jsonl;
    int unchanged;
  };
  // Status plays no part: rows marked "outdated" are unchanged if their text equals the stored
  // one, and sending them would attach the current digest to an old translation. In the second
  // case "Coton bio" against "Coton" gives the one line, and the other three rows count as
  // unchanged.
  const std::vector<Case> cases = {
      {"an export re-imported as it is sends nothing, outdated translations included",
       {csv_row("'1024", "title", "(all markets)", "up_to_date", "Chemise rouge"),
        csv_row("'1024", "body_html", "(all markets)", "outdated", "Coton"),
        csv_row("'1024", "meta_title", "Canada", "outdated", "Chemise"),
        csv_row("'2048", "title", "France", "outdated", "Bleu")},
       "",
       4},
      {"one edit among them sends that one only",
       {csv_row("'1024", "title", "(all markets)", "up_to_date", "Chemise rouge"),
        csv_row("'1024", "body_html", "(all markets)", "outdated", "Coton bio"),
        csv_row("'1024", "meta_title", "Canada", "outdated", "Chemise"),
        csv_row("'2048", "title", "France", "outdated", "Bleu")},
       line("gid://shopify/Product/1024", {t("body_html", "d-b", "Coton bio")}),
       3},
      {"one edit for a market sends that one only",
       {csv_row("'1024", "title", "(all markets)", "up_to_date", "Chemise rouge"),
        csv_row("'1024", "meta_title", "Canada", "outdated", "Chemise"),
        csv_row("'2048", "title", "France", "outdated", "Bleu marine")},
       line("gid://shopify/Product/2048", {t("title", "e-t", "Bleu marine", "gid://shopify/Market/1")}),
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = invoke("build_translation_import_plan", args(headers, c.rows), app);
    ASSERT_TRUE(r.ok) << r.error();
    EXPECT_EQ(r.value()["jsonl"], c.jsonl);
    EXPECT_EQ(r.value()["lineCount"], c.jsonl.empty() ? 0 : 1);
    EXPECT_EQ(r.value()["skippedUnchanged"], c.unchanged);
    EXPECT_EQ(r.value()["guardWarnings"], Json::array());
  }
}

TEST_F(TranslationImportCommand, FailedPageEndsItAndFailedMarketsOnlyWarn) {
  // The second page is empty yet names a cursor, so paging goes on and reaches the third answer,
  // whose error fails the command and discards the pages already read.
  fake.on_sequence("translatableResources",
                   {page(Json::array({node("gid://shopify/Product/1", Json::array())}), "c1", true),
                    page(Json::array(), "c2", true), FakeReply::errors({"Internal error"})});
  auto failed =
      invoke("build_translation_import_plan", args({"Identification", "Field", "Translated content"}, {}), app);
  EXPECT_EQ(failed.error(), "Shopify GraphQL error: Internal error");

  fake.on_sequence(
      "translatableResources",
      {page(Json::array({node("gid://shopify/Product/1024", Json::array({content("title", "d-t")}))}), nullptr, true)});
  fake.on_sequence("markets", {FakeReply::text("down", 503)});
  // From here the request list holds the second call alone, so the count of 2 means one page and
  // the market query.
  fake.clear_requests();
  auto r = invoke(
      "build_translation_import_plan",
      args({"Identification", "Field", "Market", "Translated content"}, {{"'1024", "title", "France", "Titre"}}), app);
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(fake.graphql_requests().size(), 2u) << "hasNextPage without a cursor ends the paging";
  // When the market query fails, the command goes on without markets. France is then an unknown
  // name, and its row is dropped with a warning instead of being registered for all markets.
  EXPECT_EQ(r.value()["guardWarnings"], Json::array({"Market 'France' not found in this shop's markets"}));
  EXPECT_EQ(r.value()["lineCount"], 0);
}

TEST_F(TranslationImportCommand, AnExportedCsvComesBackAsThePlanAndRunsAsABulkImport) {
  // Export: the fixture result file through the cache into a CSV, as the user would get it.
  velmorada::testing::TmpdirScope tmp;
  // One page with a digest for each field in the fixture's rows, so nothing in the round trip can
  // end up in missingDigestKeys. The stored translations are empty, so the exported texts are sent
  // as new instead of counting as unchanged.
  fake.on_sequence("translatableResources",
                   {page(Json::array({node("gid://shopify/Product/1024",
                                           Json::array({content("title", "d-t"), content("body_html", "d-b"),
                                                        content("handle", "d-h"), content("meta_title", "d-m")})),
                                      node("gid://shopify/Product/2048",
                                           Json::array({content("title", "e-t"), content("body_html", "e-b")})),
                                      node("gid://shopify/Collection/abc-7", Json::array({content("title", "c-t")}))}),
                         nullptr, false)});
  std::string url = fake.serve_file("/results/rt.jsonl?sig=1", velmorada::testing::fixture("result.jsonl"));
  Json prep = {{"url", url},
               {"opId", "gid://shopify/BulkOperation/55"},
               {"domain", "test-shop"},
               {"token", "shpat_plan"},
               {"resourceType", "PRODUCT"},
               {"targetLocale", "fr"}};
  ASSERT_TRUE(invoke("prepare_translations_download", prep, app).ok);
  auto dest = tmp.path() / "PRODUCT_fr.csv";
  Json write = {{"opId", "gid://shopify/BulkOperation/55"},
                {"destPath", dest.string()},
                {"domain", "test-shop"},
                {"token", "shpat_plan"},
                {"resourceType", "PRODUCT"},
                {"targetLocale", "fr"},
                {"filter", {{"fields", Json::array()}, {"statuses", Json::array()}, {"markets", Json::array()}}}};
  ASSERT_TRUE(invoke("write_translations_csv_filtered", write, app).ok);

  // The user fills in one missing translation; the rest comes back as exported.
  auto records = velmorada::testing::parse_csv(velmorada::testing::read_file(dest));
  ASSERT_EQ(records.size(), 8u);
  // Record 0 is the header, so 2 is the second data row; column 7 is the last of eight,
  // "Translated content".
  records[2][7] = "Coton doux";  // '1024 body_html
  std::vector<std::vector<std::string>> rows(records.begin() + 1, records.end());
  auto r = invoke("build_translation_import_plan", args(records[0], rows), app);
  ASSERT_TRUE(r.ok) << r.error();
  Json plan = r.value();
  EXPECT_EQ(plan["guardWarnings"], Json::array());
  EXPECT_EQ(plan["skippedEmpty"], 3);  // the handle, 2048 body_html and abc-7 rows, all without a translation
  EXPECT_EQ(plan["skippedOtherLocale"], 0);
  EXPECT_EQ(plan["unmatchedResources"], Json::array());
  // Of seven rows three are empty and four are sent: three for 1024 in one line and one for 2048.
  // "(all markets)" has become an absent marketId, Canada and France have become their ids, and
  // the apostrophe before 1024 is gone.
  EXPECT_EQ(plan["jsonl"],
            line("gid://shopify/Product/1024", {t("title", "d-t", "Chemise rouge"), t("body_html", "d-b", "Coton doux"),
                                                t("meta_title", "d-m", "Chemise", "gid://shopify/Market/2")}) +
                "\n" + line("gid://shopify/Product/2048", {t("title", "e-t", "Bleu", "gid://shopify/Market/1")}));

  // Run as the interface does, through the bulk import start (which sends the plan's mutation).
  const std::string key = "tmp/1/bulk/translations/import.jsonl";
  Json target = fake.staged_upload_target(key);
  fake.on_data("stagedUploadsCreate",
               {{"stagedUploadsCreate", {{"stagedTargets", Json::array({target})}, {"userErrors", Json::array()}}}});
  fake.on_data("bulkOperationRunMutation", {{"bulkOperationRunMutation",
                                             {{"bulkOperation",
                                               {{"id", "gid://shopify/BulkOperation/56"},
                                                {"status", "CREATED"},
                                                {"type", "MUTATION"},
                                                {"createdAt", "2026-07-12T10:00:00Z"},
                                                {"url", nullptr}}},
                                              {"userErrors", Json::array()}}}});
  Json start = {{"domain", "test-shop"},
                {"token", "shpat_plan"},
                {"mutationString", plan["mutation"]},
                {"jsonlContent", plan["jsonl"]},
                {"meta", {{"kind", "translations_import"}, {"resourceType", "PRODUCT"}, {"targetLocale", "fr"}}}};
  auto started = invoke("start_bulk_import", start, app);
  ASSERT_TRUE(started.ok) << started.error();
  EXPECT_EQ(started.value()["type"], "Import");
  auto uploaded = fake.uploaded_file(key);
  // Has to stop the test if nothing was uploaded, because the next line dereferences the result.
  ASSERT_TRUE(uploaded);
  EXPECT_NE(uploaded->find(t("body_html", "d-b", "Coton doux")), std::string::npos);
}
