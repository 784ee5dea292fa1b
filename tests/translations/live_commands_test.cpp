// The live translation commands against the fake Admin API: what each sends and how each answer
// is read, element by element.
#include <gtest/gtest.h>

#include "commands/translations.hpp"
#include "fake/fake_admin.hpp"
#include "support/invoke.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"

namespace tr = velmorada::commands::translations;
using namespace velmorada;
using velmorada::testing::FakeAdmin;
using velmorada::testing::FakeReply;
using velmorada::testing::invoke;
using velmorada::testing::LogCapture;
using velmorada::testing::TestApp;

namespace {

// Base arguments for the calls in these tests, passed as they stand where a command needs nothing
// more.
const Json kStore = {{"domain", "test-shop"}, {"token", "shpat_live"}};

// Starts from a copy of kStore and sets each member of extra over it, so extra wins where both
// have a key: with({{"domain", " "}}) keeps the token and blanks the domain. extra must be an
// object, since key() throws on an iterator over an array.
Json with(Json extra) {
  Json a = kStore;
  for (auto it = extra.begin(); it != extra.end(); ++it) a[it.key()] = it.value();
  return a;
}

// gtest builds a new fixture object for each test, so canned answers and recorded requests start
// afresh. Within a test, an on_data answer serves repeated calls until another on_data for the
// same name replaces it, and the tests rely on this to walk one command through several answers.
class LiveTranslations : public ::testing::Test {
 protected:
  // The log capture is one shared instance that outlives a test. Without the clear, the checks
  // that expect exactly one matching line would also count lines from earlier tests.
  void SetUp() override { LogCapture::instance().clear(); }
  FakeAdmin fake;
  std::shared_ptr<TestApp> app = std::make_shared<TestApp>();
};

}  // namespace

TEST_F(LiveTranslations, ShopLocalesKeepOnlyCompleteEntries) {
  // Of the four entries, "en" and "fr" are kept: a false flag still counts as present, and the
  // extra member is dropped. "de" falls out for its null name and "es" because it is no object;
  // neither fails the call.
  fake.on_data("shopLocales",
               {{"shopLocales",
                 Json::array({
                     {{"locale", "en"}, {"name", "English"}, {"primary", true}, {"published", true}},
                     {{"locale", "fr"}, {"name", "French"}, {"primary", false}, {"published", false}, {"extra", 1}},
                     {{"locale", "de"}, {"name", nullptr}, {"primary", false}, {"published", true}},
                     "es",
                 })}});
  auto r = invoke("list_shop_locales", kStore, app);
  ASSERT_TRUE(r.ok) << r.error();
  // Comparing the dumped text pins the order of the members as well as their values.
  EXPECT_EQ(
      r.value().dump(),
      R"([{"locale":"en","name":"English","primary":true,"published":true},{"locale":"fr","name":"French","primary":false,"published":false}])");
  auto req = fake.graphql_requests().at(0);
  EXPECT_FALSE(req.has_variables) << "the locale query carries no variables";
  EXPECT_EQ(req.document, tr::kShopLocalesQuery);
  // The logged count is of the entries kept, 2, not of the 4 received.
  EXPECT_EQ(LogCapture::instance().matching({"fetched shop locales", "count=2"}).size(), 1u);

  // A null list is an error, while the empty list further down is a valid answer that gives an
  // empty result.
  fake.on_data("shopLocales", {{"shopLocales", nullptr}});
  EXPECT_EQ(invoke("list_shop_locales", kStore, app).error(), "Unexpected response from shopLocales");
  EXPECT_EQ(LogCapture::instance().matching({"ERROR", "missing shopLocales in response"}).size(), 1u);
  fake.on_data("shopLocales", {{"shopLocales", Json::array()}});
  EXPECT_EQ(invoke("list_shop_locales", kStore, app).value(), Json::array());
  // The canned answer is still the valid empty list, so this error can only come from the check of
  // the arguments.
  EXPECT_EQ(invoke("list_shop_locales", with({{"domain", " "}}), app).error(), "Store domain cannot be empty.");
}

TEST_F(LiveTranslations, PageSizeIsHeldWithinOneTo250) {
  // A null connection reads as an empty page, which lets each call below succeed while the test
  // looks only at the variables sent.
  fake.on_data("translatableResources", {{"translatableResources", nullptr}});
  // A null page size takes the default of 50. Other values are clamped: 0 and -7 become 1, 251 and
  // 100000 become 250, and the bounds 1 and 250 pass unchanged.
  struct Case {
    Json first;
    int sent;
  } cases[] = {{nullptr, 50}, {0, 1}, {-7, 1}, {1, 1}, {250, 250}, {251, 250}, {100000, 250}};
  for (const auto& c : cases) {
    // at(0) below must be this case's own request; without the clear, each turn would read the
    // first case's 50 again.
    fake.clear_requests();
    Json a = with({{"resourceType", "PRODUCT"}, {"targetLocale", "fr"}, {"first", c.first}});
    auto r = invoke("fetch_translatable_resources", a, app);
    ASSERT_TRUE(r.ok) << r.error();
    EXPECT_EQ(r.value().dump(), R"({"nodes":[],"endCursor":null,"hasNextPage":false})");
    auto v = fake.graphql_requests().at(0).variables;
    EXPECT_EQ(v["first"], c.sent) << c.first.dump();
    EXPECT_EQ(v["after"], nullptr);
    EXPECT_EQ(v["type"], "PRODUCT");
    EXPECT_EQ(v["locale"], "fr");
  }
  EXPECT_FALSE(LogCapture::instance().matching({"fetch_translatable_resources{", "first=Some(100000)"}).empty())
      << "the span records the page size as asked";
  // These are refused while the arguments are read, not clamped as 100000 is: 2.5 is no integer,
  // and 4294967296 is 2^32, one more than an unsigned 32-bit integer can hold.
  for (const Json& bad : {Json(2.5), Json(4294967296LL)}) {
    auto r = invoke("fetch_translatable_resources",
                    with({{"resourceType", "PRODUCT"}, {"targetLocale", "fr"}, {"first", bad}}), app);
    // rfind with position 0 can match only at the start, so this is a prefix check that leaves the
    // rest of the message free.
    EXPECT_EQ(r.error().rfind("invalid args `first` for command `fetch_translatable_resources`", 0), 0u) << r.error();
  }
  fake.clear_requests();
  ASSERT_TRUE(invoke("fetch_translatable_resources",
                     with({{"resourceType", "PRODUCT"}, {"targetLocale", "fr"}, {"afterCursor", ""}}), app)
                  .ok);
  // An empty cursor goes out as given and is not turned into null.
  EXPECT_EQ(fake.graphql_requests().at(0).variables["after"], "");
}

TEST_F(LiveTranslations, ResourcesPageLeavesOutWhatDoesNotRead) {
  // Content and translations have their own required members. "body_html" content stays, with its
  // null value and its absent digest and type given as null, but "handle" content goes because it
  // has no locale. A translation needs a value, so the "handle" one with null is left out.
  Json node = {
      {"resourceId", "gid://shopify/Product/1"},
      {"translatableContent",
       Json::array({
           {{"key", "title"}, {"value", "T"}, {"digest", "d1"}, {"locale", "en"}, {"type", "SINGLE_LINE_TEXT_FIELD"}},
           {{"key", "body_html"}, {"value", nullptr}, {"locale", "en"}},
           {{"key", "handle"}, {"value", "h"}, {"digest", "d3"}},
       })},
      {"translations", Json::array({
                           {{"key", "title"},
                            {"value", "Titre"},
                            {"locale", "fr"},
                            {"outdated", false},
                            {"updatedAt", "2026-01-01T00:00:00Z"}},
                           {{"key", "handle"}, {"value", nullptr}, {"locale", "fr"}, {"outdated", false}},
                       })}};
  // Five edges give two nodes. Those with no node, a null resourceId or a numeric one are skipped;
  // the last has a usable id, so it stays, and its malformed content and absent translations
  // become empty lists.
  Json edges = Json::array({{{"node", node}},
                            {{"cursor", "x"}},
                            {{"node", {{"resourceId", nullptr}}}},
                            {{"node", {{"resourceId", 5}}}},
                            {{"node", {{"resourceId", "gid://shopify/Product/2"}, {"translatableContent", "no"}}}}});
  fake.on_data(
      "translatableResources",
      {{"translatableResources", {{"edges", edges}, {"pageInfo", {{"endCursor", "c2"}, {"hasNextPage", true}}}}}});
  auto r = invoke("fetch_translatable_resources", with({{"resourceType", "PRODUCT"}, {"targetLocale", "fr"}}), app);
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(
      r.value().dump(),
      R"({"nodes":[{"resourceId":"gid://shopify/Product/1","translatableContent":[{"key":"title","value":"T","digest":"d1","locale":"en","type":"SINGLE_LINE_TEXT_FIELD"},)"
      R"({"key":"body_html","value":null,"digest":null,"locale":"en","type":null}],)"
      R"("translations":[{"key":"title","value":"Titre","locale":"fr","outdated":false,"updatedAt":"2026-01-01T00:00:00Z"}]},)"
      R"({"resourceId":"gid://shopify/Product/2","translatableContent":[],"translations":[]}],"endCursor":"c2","hasNextPage":true})");
  EXPECT_EQ(
      LogCapture::instance().matching({"fetched translatable resources page", "count=2", "has_next_page=true"}).size(),
      1u);

  // Paging members that are absent or of the wrong type fall back to no cursor and no further
  // page: the text "true" is not taken for the boolean.
  struct PageInfo {
    Json info;
    Json cursor;
    bool more;
  } infos[] = {{Json::object(), nullptr, false}, {{{"endCursor", nullptr}, {"hasNextPage", "true"}}, nullptr, false}};
  for (const auto& p : infos) {
    fake.on_data("translatableResources",
                 {{"translatableResources", {{"edges", Json::array()}, {"pageInfo", p.info}}}});
    auto page = invoke("fetch_translatable_resources", with({{"resourceType", "PRODUCT"}, {"targetLocale", "fr"}}), app)
                    .value();
    EXPECT_EQ(page["endCursor"], p.cursor);
    EXPECT_EQ(page["hasNextPage"], p.more);
  }
  // Here the member is absent altogether, which is an error, unlike the null connection that reads
  // as an empty page.
  fake.on_data("translatableResources", Json::object());
  EXPECT_EQ(
      invoke("fetch_translatable_resources", with({{"resourceType", "PRODUCT"}, {"targetLocale", "fr"}}), app).error(),
      "Unexpected response from translatableResources");
}

TEST_F(LiveTranslations, RegisterSendsEveryInputWithItsMarket) {
  fake.on_data(
      "translationsRegister",
      {{"translationsRegister",
        {{"translations",
          Json::array(
              {{{"key", "title"}, {"value", "Titre"}, {"locale", "fr"}, {"outdated", false}, {"updatedAt", nullptr}}})},
         {"userErrors", Json::array()}}}});
  // Both inputs share key and locale and differ only by market, so neither may be merged or
  // dropped. The unknown member is not sent on, and the absent marketId goes out as an explicit
  // null.
  Json inputs = Json::array(
      {{{"key", "title"}, {"value", "Titre"}, {"locale", "fr"}, {"translatableContentDigest", "d1"}, {"unknown", 1}},
       {{"key", "title"},
        {"value", "Titre CA"},
        {"locale", "fr"},
        {"translatableContentDigest", "d1"},
        {"marketId", "gid://shopify/Market/2"}}});
  auto r =
      invoke("register_translations", with({{"resourceId", "gid://shopify/Product/1"}, {"translations", inputs}}), app);
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value().dump(), R"([{"key":"title","value":"Titre","locale":"fr","outdated":false,"updatedAt":null}])");
  auto v = fake.graphql_requests().at(0).variables;
  EXPECT_EQ(v["resourceId"], "gid://shopify/Product/1");
  EXPECT_EQ(
      v["translations"].dump(),
      R"([{"key":"title","value":"Titre","locale":"fr","translatableContentDigest":"d1","marketId":null},)"
      R"({"key":"title","value":"Titre CA","locale":"fr","translatableContentDigest":"d1","marketId":"gid://shopify/Market/2"}])");

  // The digest is required, and its absence is reported against the whole `translations` argument.
  auto missing = invoke("register_translations",
                        with({{"resourceId", "gid://shopify/Product/1"},
                              {"translations", Json::array({{{"key", "k"}, {"value", "v"}, {"locale", "fr"}}})}}),
                        app);
  EXPECT_EQ(
      missing.error(),
      "invalid args `translations` for command `register_translations`: missing field `translatableContentDigest`");

  // User errors decide first: their messages are joined with "; ", and one without a message still
  // rejects, leaving nothing after the colon. With no user errors, a null payload or a
  // translations member that is no list gives an empty list.
  struct Case {
    Json payload;
    std::string error;  // empty: succeeds with an empty list
  } cases[] = {
      {{{"userErrors",
         Json::array({{{"message", "Key is invalid"}}, {{"field", {"x"}}, {"message", "Locale is invalid"}}})}},
       "Register rejected: Key is invalid; Locale is invalid"},
      {{{"userErrors", Json::array({{{"field", {"x"}}}})}}, "Register rejected: "},
      {nullptr, ""},
      {{{"userErrors", Json::array()}, {"translations", "no"}}, ""},
  };
  for (const auto& c : cases) {
    fake.on_data("translationsRegister", {{"translationsRegister", c.payload}});
    // An empty list of translations is still sent, which is why the canned answer decides the
    // outcome of each case.
    auto res = invoke("register_translations",
                      with({{"resourceId", "gid://shopify/Product/1"}, {"translations", Json::array()}}), app);
    if (c.error.empty()) {
      EXPECT_EQ(res.value(), Json::array()) << c.payload.dump();
    } else EXPECT_EQ(res.error(), c.error);
  }
  // A null payload succeeded above; a response without the member at all does not.
  fake.on_data("translationsRegister", Json::object());
  EXPECT_EQ(invoke("register_translations", with({{"resourceId", "r"}, {"translations", Json::array()}}), app).error(),
            "Unexpected response from translationsRegister");
}

TEST_F(LiveTranslations, RemoveReturnsTheRemovedTranslations) {
  // The removed "title" lacks outdated and updatedAt, which come out as false and null.
  // "body_html" has a null value and is left out of the result.
  fake.on_data("translationsRemove",
               {{"translationsRemove",
                 {{"translations", Json::array({{{"key", "title"}, {"value", "Titre"}, {"locale", "fr"}},
                                                {{"key", "body_html"}, {"value", nullptr}, {"locale", "fr"}}})},
                  {"userErrors", Json::array()}}}});
  // Kept in a variable because the two failing calls below repeat the same request against other
  // answers.
  Json a = with({{"resourceId", "gid://shopify/Product/1"},
                 {"translationKeys", {"title", "body_html"}},
                 {"locales", {"fr", "de"}}});
  auto r = invoke("remove_translations", a, app);
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value().dump(), R"([{"key":"title","value":"Titre","locale":"fr","outdated":false,"updatedAt":null}])");
  auto v = fake.graphql_requests().at(0).variables;
  EXPECT_EQ(v["translationKeys"], Json::array({"title", "body_html"}));
  EXPECT_EQ(v["locales"], Json::array({"fr", "de"}));
  EXPECT_FALSE(LogCapture::instance().matching({"remove_translations{", "key_count=2", "locale_count=2"}).empty());

  fake.on_data("translationsRemove",
               {{"translationsRemove", {{"userErrors", Json::array({{{"message", "No such key"}}})}}}});
  EXPECT_EQ(invoke("remove_translations", a, app).error(), "Remove rejected: No such key");
  // The response is an object but lacks the expected member, so it is reported as unexpected and
  // logged as an error.
  fake.on_data("translationsRemove", {{"data", 1}});
  EXPECT_EQ(invoke("remove_translations", a, app).error(), "Unexpected response from translationsRemove");
  // Exactly one line: the rejection before it was a readable answer and must not log a missing
  // member.
  EXPECT_EQ(LogCapture::instance().matching({"ERROR", "missing translationsRemove in response"}).size(), 1u);
}
