// Starting a translations export: the bulk query built from the user's choices (and refusing any
// value that could change it), the job line, and how the start answer is read.
#include <gtest/gtest.h>

#include "commands/translations_bulk.hpp"
#include "fake/fake_admin.hpp"
#include "records/job_meta.hpp"
#include "support/invoke.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"

namespace tb = velmorada::commands::translations_bulk;
using namespace velmorada;
using velmorada::testing::FakeAdmin;
using velmorada::testing::FakeReply;
using velmorada::testing::invoke;
using velmorada::testing::LogCapture;
using velmorada::testing::TestApp;

namespace {

// A bulk operation as the store reports it just after creation, with nothing counted, completed or
// downloadable yet.
Json created_op() {
  return {{"id", "gid://shopify/BulkOperation/777"},
          {"type", "QUERY"},
          {"status", "CREATED"},
          {"errorCode", nullptr},
          {"createdAt", "2026-07-12T09:00:00Z"},
          {"completedAt", nullptr},
          {"objectCount", "0"},
          {"url", nullptr}};
}

// Wraps an operation and its user errors as the mutation's data. Passing nullptr for the operation
// gives a null bulkOperation, the form the failure cases use.
Json started(const Json& op, const Json& errors = Json::array()) {
  return {{"bulkOperationRunQuery", {{"bulkOperation", op}, {"userErrors", errors}}}};
}

// Gives each test a fake store that accepts the bulk query, and a fresh app. A test replaces the
// reply with on_data or on_sequence, and changes single arguments through args().
class TranslationsExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log capture is shared by the whole process, so lines from an earlier test would upset
    // the exact counts below.
    LogCapture::instance().clear();
    fake.on_data("bulkOperationRunQuery", started(created_op()));
  }
  Json args(Json extra = Json::object()) const {
    Json a = {{"domain", "test-shop"}, {"token", "shpat_x"}, {"resourceType", "PRODUCT"}, {"targetLocale", "fr"}};
    // Keys in extra replace the defaults or join them: {"targetLocale": "pt-BR"} changes the
    // locale and keeps the other three arguments.
    for (auto it = extra.begin(); it != extra.end(); ++it) a[it.key()] = it.value();
    return a;
  }
  // The job text of the one bulk query sent.
  std::string sent_query() const {
    // Counts every request since the last clear_requests(), so a test that starts several exports
    // must clear between them. The count check does not stop the test, hence the guard against an
    // empty list.
    auto reqs = fake.graphql_requests();
    EXPECT_EQ(reqs.size(), 1u);
    return reqs.empty() ? std::string() : reqs.back().variables["query"].get<std::string>();
  }

  FakeAdmin fake;
  std::shared_ptr<TestApp> app = std::make_shared<TestApp>();
};

}  // namespace

TEST_F(TranslationsExport, StartsAGroupedBulkQueryWithItsJobLine) {
  auto r = invoke("start_translations_bulk_export", args(), app);
  ASSERT_TRUE(r.ok) << r.error();
  // The whole answer is compared as text, which fixes key order as well as values: the name takes
  // 777 from the end of the id, QUERY reads as Export, and the new operation's count is a dash,
  // not 0.
  EXPECT_EQ(
      r.value().dump(),
      R"({"id":"gid://shopify/BulkOperation/777","type":"Export","name":"Bulk Operation #777","status":"Created","count":"—","createdAt":"2026-07-12T09:00:00Z","resultUrl":null})");
  auto req = fake.graphql_requests().at(0);
  EXPECT_EQ(req.root_field, "bulkOperationRunQuery");
  EXPECT_EQ(req.root_arguments["groupObjects"], true);

  std::string text = sent_query();
  // The job line travels inside the query text itself, so it is read back from what was sent.
  auto meta = records::job_meta::extract(text);
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->kind, "translations_export");
  EXPECT_EQ(meta->resource_type, std::optional<std::string>("PRODUCT"));
  EXPECT_EQ(meta->target_locale, std::optional<std::string>("fr"));
  EXPECT_FALSE(meta->market);
  EXPECT_NE(text.find("translatableResources(resourceType: PRODUCT)"), std::string::npos);
  EXPECT_NE(text.find("translations(locale: \"fr\")"), std::string::npos);
  // The logged length has to equal the size in bytes of the query text that was sent, and the line
  // may appear only once.
  EXPECT_EQ(LogCapture::instance()
                .matching({"submitting translations bulk query", "query_body_len=" + std::to_string(text.size())})
                .size(),
            1u);
}

// The market id alone decides the restriction, while the job line needs both id and name. So an id
// with a null name restricts the query but leaves the job line without a market, and a name
// without an id does neither.
TEST_F(TranslationsExport, MarketRestrictsTheQueryAndReachesTheJobLineOnlyWithItsName) {
  struct Case {
    Json extra;
    bool restricted;
    bool in_job_line;
  } cases[] = {
      {{{"marketId", "gid://shopify/Market/1"}, {"marketName", "France"}}, true, true},
      {{{"marketId", "gid://shopify/Market/1"}, {"marketName", nullptr}}, true, false},
      {{{"marketName", "France"}}, false, false},
  };
  for (const auto& c : cases) {
    fake.clear_requests();
    LogCapture::instance().clear();
    auto r = invoke("start_translations_bulk_export", args(c.extra), app);
    ASSERT_TRUE(r.ok) << r.error();
    std::string text = sent_query();
    // The closing parenthesis is part of the searched text, so the market must be the last
    // argument after the locale.
    EXPECT_EQ(text.find("translations(locale: \"fr\", marketId: \"gid://shopify/Market/1\")") != std::string::npos,
              c.restricted)
        << c.extra.dump();
    auto meta = records::job_meta::extract(text);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->market.has_value(), c.in_job_line) << c.extra.dump();
    if (c.in_job_line) {
      EXPECT_EQ(*meta->market, (records::job_meta::JobMarket{"gid://shopify/Market/1", "France"}));
    }
    // The log must follow the query, not the job line: the case with an id and no name still
    // expects has_market=true.
    EXPECT_EQ(
        LogCapture::instance().matching({std::string("has_market=") + (c.restricted ? "true" : "false")}).size() > 0,
        true);
  }
}

// Resource type and locale are refused when they do not fit, whereas a market id is accepted and
// escaped. The refused values include ones that close the argument early, a lower-case type, and
// placeholder-like words such as __LOCALE__. The market case has to stay last, because the checks
// after the loop read the request it leaves behind.
TEST_F(TranslationsExport, ValuesThatCouldChangeTheQueryAreRefusedOrQuoted) {
  struct Case {
    Json extra;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {{{"resourceType", "PRODUCT) { id } x: shop(id: 1"}}, "Unknown translatable resource type"},
      {{{"resourceType", "product"}}, "Unknown translatable resource type \"product\""},
      {{{"resourceType", "__LOCALE__"}}, "Unknown translatable resource type"},
      {{{"targetLocale", ""}}, "No target locale given for the translations export"},
      {{{"targetLocale", "fr\") { key } x: translations(locale: \"de"}}, "Invalid target locale"},
      {{{"targetLocale", "__MARKET__"}}, "Invalid target locale"},
      {{{"targetLocale", "fr ca"}}, "Invalid target locale \"fr ca\""},
      {{{"targetLocale", "pt-BR"}}, nullptr},
      {{{"targetLocale", "es-419"}}, nullptr},
      {{{"resourceType", "ONLINE_STORE_THEME_SETTINGS_DATA_SECTIONS"}}, nullptr},
      {{{"marketId", "gid://shopify/Market/1\") { key } y: translations(locale: \"de"}, {"marketName", "M"}}, nullptr},
  };
  for (const auto& c : cases) {
    fake.clear_requests();
    auto r = invoke("start_translations_bulk_export", args(c.extra), app);
    if (c.error) {
      ASSERT_FALSE(r.ok) << c.extra.dump();
      // A match at position 0 makes this a prefix test, so a case may give just the start of the
      // message or include the quoted value, as with "fr ca".
      EXPECT_EQ(r.error().rfind(c.error, 0), 0u) << r.error();
      EXPECT_TRUE(fake.graphql_requests().empty()) << "nothing is sent for a refused value";
    } else {
      EXPECT_TRUE(r.ok) << c.extra.dump() << ": " << r.error();
    }
  }
  // The market id stays one string argument: the quote inside it is escaped.
  std::string text = sent_query();
  EXPECT_NE(text.find(R"(marketId: "gid://shopify/Market/1\") { key } y: translations(locale: \"de"))"),
            std::string::npos)
      << text;
  // The same text with bare quotes must be absent; finding it would mean the value had ended its
  // string and added a second field.
  EXPECT_EQ(text.find("y: translations(locale: \"de\")"), std::string::npos);
}

// A missing bulkOperationRunQuery key and a null one give different errors. User errors are
// reported ahead of the missing operation: both are present in the last two cases, and the
// rejection wins. Messages are joined with "; ", and an error without a message adds empty text,
// which leaves two spaces before the parenthesis.
TEST_F(TranslationsExport, StartAnswersThatAreNoStartedOperationFail) {
  struct Case {
    Json data;
    std::string error;
    const char* logged;
  } cases[] = {
      {Json::object(), "Unexpected response from bulkOperationRunQuery", "missing bulkOperationRunQuery in response"},
      {{{"bulkOperationRunQuery", nullptr}},
       "Bulk query started but no operation returned",
       "missing bulkOperationRunQuery.bulkOperation in response"},
      {started(nullptr), "Bulk query started but no operation returned",
       "missing bulkOperationRunQuery.bulkOperation in response"},
      {{{"bulkOperationRunQuery", {{"userErrors", Json::array()}}}},
       "Bulk query started but no operation returned",
       "missing bulkOperationRunQuery.bulkOperation in response"},
      {started(nullptr,
               Json::array({{{"field", {"query"}}, {"message", "Invalid bulk query"}}, {{"message", "Second"}}})),
       "Bulk query rejected: Invalid bulk query; Second (resource_type=PRODUCT)", nullptr},
      {started(nullptr, Json::array({{{"field", nullptr}}})), "Bulk query rejected:  (resource_type=PRODUCT)", nullptr},
  };
  for (const auto& c : cases) {
    LogCapture::instance().clear();
    fake.on_data("bulkOperationRunQuery", c.data);
    auto r = invoke("start_translations_bulk_export", args(), app);
    ASSERT_FALSE(r.ok) << c.data.dump();
    EXPECT_EQ(r.error(), c.error);
    // The rejection cases set no log text, so nothing is claimed about their logging.
    if (c.logged) {
      EXPECT_EQ(LogCapture::instance().matching({"ERROR", c.logged}).size(), 1u) << c.data.dump();
    }
  }

  // An empty user-error list goes on to the operation.
  fake.on_data("bulkOperationRunQuery", started(created_op(), Json::array()));
  EXPECT_TRUE(invoke("start_translations_bulk_export", args(), app).ok);

  // Here the failure comes from GraphQL itself rather than from the mutation's user errors, and
  // its message gets a different prefix.
  fake.on_sequence("bulkOperationRunQuery", {FakeReply::errors({"Throttled"})});
  EXPECT_EQ(invoke("start_translations_bulk_export", args(), app).error(), "Shopify GraphQL error: Throttled");
  // A domain of nothing but spaces counts as empty and gets its own error text.
  EXPECT_EQ(invoke("start_translations_bulk_export", args({{"domain", "   "}}), app).error(),
            "Store domain cannot be empty.");
}
