// get_access_scopes against the fake Admin API.
#include <gtest/gtest.h>

#include "commands/inspect_shop.hpp"
#include "fake/fake_admin.hpp"
#include "support/invoke.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using namespace velmorada::testing;

namespace {

// Runs the get_access_scopes command against a fake whose answer each test sets first, then checks
// the returned JSON or error, the log and the request sent. The fake and the app are new for each
// test, but the log capture is shared, so SetUp clears it to let exact counts start from zero.
class AccessScopes : public ::testing::Test {
 protected:
  void SetUp() override { logs.clear(); }
  Invocation scopes(const std::string& domain = FakeAdmin::kShop) {
    return invoke("get_access_scopes", {{"domain", domain}, {"token", "shpat_tok"}}, app);
  }
  // Takes any JSON, not just a list of handles, so that tests can put malformed elements inside an
  // otherwise well-formed answer.
  void answer_scopes(Json scopes) {
    fake.on_data("currentAppInstallation", {{"currentAppInstallation", {{"accessScopes", scopes}}}});
  }

  FakeAdmin fake;
  std::shared_ptr<TestApp> app = std::make_shared<TestApp>();
  LogCapture& logs = LogCapture::get();
};

}  // namespace

TEST_F(AccessScopes, SortedHandlesWithDuplicatesAndOddElementsSkipped) {
  // Of the nine elements four have a text handle; the other five are dropped without failing the
  // call.
  answer_scopes(Json::parse(R"([{"handle":"write_products"},{"handle":"read_metaobjects"},5,{"handle":"Read_x"},
                                {},{"handle":null},{"handle":3},"read_a",{"handle":"write_products"}])"));
  auto r = scopes();
  ASSERT_TRUE(r.ok) << r.json;
  // Capitals sort first because the order is by byte value: "R" is 0x52 and "r" is 0x72.
  // Duplicates are kept, which makes the logged count 4.
  EXPECT_EQ(r.json, R"(["Read_x","read_metaobjects","write_products","write_products"])");
  EXPECT_EQ(logs.count({"DEBUG", "velmorada_lib::commands::inspect_shop:", "fetched access scopes", "count=4"}), 1u);

  auto sent = fake.graphql_requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].document, commands::inspect_shop::kAccessScopesQuery);
  // Pins the length of the query text, so an edit to the query must change this number too.
  EXPECT_EQ(commands::inspect_shop::kAccessScopesQuery.size(), 96u);
  EXPECT_FALSE(sent[0].has_variables);
  EXPECT_EQ(sent[0].host, FakeAdmin::kShop);
}

TEST_F(AccessScopes, EmptyList) {
  answer_scopes(Json::array());
  // An empty list is a success, unlike the missing or mistyped lists in the next test.
  EXPECT_EQ(scopes().json, "[]");
  EXPECT_EQ(logs.count({"fetched access scopes", "count=0"}), 1u);
}

TEST_F(AccessScopes, AnswerWithoutAList) {
  const char* answers[] = {R"({"currentAppInstallation":null})", R"({"currentAppInstallation":{"accessScopes":{}}})",
                           R"({"currentAppInstallation":{"accessScopes":"read_products"}})",
                           R"({"currentAppInstallation":{}})", R"({"shop":{}})"};
  for (const char* data : answers) {
    SCOPED_TRACE(data);
    // Each round expects exactly one error line, so the lines of the round before must go.
    logs.clear();
    fake.on_data("currentAppInstallation", Json::parse(data));
    EXPECT_EQ(scopes().error(), "Unexpected response from currentAppInstallation");
    EXPECT_EQ(logs.count({"ERROR", "missing currentAppInstallation.accessScopes in response"}), 1u);
  }
}

TEST_F(AccessScopes, ClientFailuresPassThrough) {
  // A blank domain is refused before anything is sent. This comes first because the call below
  // adds a request to the log.
  EXPECT_EQ(scopes("  ").error(), "Store domain cannot be empty.");
  EXPECT_TRUE(fake.requests().empty());
  fake.on("currentAppInstallation", [](const RecordedRequest&) { return FakeReply::text("", 403); });
  EXPECT_TRUE(scopes().error().starts_with("Forbidden (HTTP 403)"));
}
