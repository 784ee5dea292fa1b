// list_markets: the command and the function the translation import plan calls directly.
#include <gtest/gtest.h>

#include "commands/markets.hpp"
#include "lookups/lookup_support.hpp"

using namespace velmorada;
using namespace velmorada::testing;
using namespace velmorada::testing::lookups;
using velmorada::commands::markets::MarketSummary;
using velmorada::commands::markets::parse_markets;

namespace {

// Id and name are Json rather than strings so a test can put a number or null where text is
// expected. The handle is an extra key that the expected summaries do not carry.
Json market_edge(const Json& id, const Json& name) { return {{"node", {{"id", id}, {"name", name}, {"handle", "x"}}}}; }

}  // namespace

TEST(Markets, ListsEveryMarketInAnswerOrderDuplicateNamesIncluded) {
  FakeAdmin fake;
  // Seven edges go in and three come out. The numeric id, the null name, the null node and the
  // edge that is a plain string are dropped one by one without failing the call, while empty
  // strings count as present. The two Europe markets both stay because their ids differ and
  // nothing is merged by name.
  fake.on_data("markets",
               {{"markets",
                 {{"edges",
                   {market_edge("gid://shopify/Market/1", "Europe"), market_edge("gid://shopify/Market/2", "Europe"),
                    market_edge(7, "Numeric id"), market_edge("gid://shopify/Market/4", nullptr), market_edge("", ""),
                    Json{{"node", nullptr}}, Json("not an edge")}}}}});
  auto mark = LogCapture::get().mark();
  auto r = run("list_markets", store_args());
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value(), Json::array({{{"id", "gid://shopify/Market/1"}, {"name", "Europe"}},
                                    {{"id", "gid://shopify/Market/2"}, {"name", "Europe"}},
                                    {{"id", ""}, {"name", ""}}}));
  auto reqs = fake.graphql_requests();
  ASSERT_EQ(reqs.size(), 1u);
  // The text is compared whole, so a change to the spacing, the page size or the selected fields
  // has to be made here as well.
  EXPECT_EQ(reqs[0].document, "query { markets(first: 250) { edges { node { id name } } } }");
  EXPECT_NE(reqs[0].body.find(R"("variables":{})"), std::string::npos);
  EXPECT_EQ(LogCapture::get().matching(mark, {"fetched markets", "count=3"}).size(), 1u);
}

TEST(Markets, AnswersWithoutTheExpectedShapeGiveNoMarkets) {
  // Each answer leaves the expected shape at a different depth: no member, a null member, no
  // edges, edges as an object, edges as a string.
  for (const Json& data : {Json::object(), Json{{"markets", nullptr}}, Json{{"markets", Json::object()}},
                           Json{{"markets", {{"edges", Json::object()}}}}, Json{{"markets", {{"edges", "x"}}}}}) {
    EXPECT_TRUE(parse_markets(data).empty()) << data.dump();
  }
  FakeAdmin fake;
  fake.on_data("markets", {{"markets", {{"edges", Json::array()}}}});
  auto mark = LogCapture::get().mark();
  auto r = run("list_markets", store_args());
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value(), Json::array());
  EXPECT_EQ(LogCapture::get().matching(mark, {"fetched markets", "count=0"}).size(), 1u);
}

TEST(Markets, TheFunctionRunsInASpanOfItsOwnAndReturnsFailuresAsResults) {
  FakeAdmin fake;
  // The replies are used in order: the first call below gets the data, the second the HTTP 500.
  fake.on_sequence("markets",
                   {FakeReply::data({{"markets", {{"edges", {market_edge("gid://shopify/Market/1", "EU")}}}}}),
                    FakeReply::text("", 500)});
  auto client = graphql::ShopifyClient::from_raw_domain(FakeAdmin::kShop, kToken);
  ASSERT_TRUE(client);
  auto mark = LogCapture::get().mark();
  auto ok = commands::markets::list_markets(*client);
  ASSERT_TRUE(ok) << ok.error().display();
  EXPECT_EQ(*ok, (std::vector<MarketSummary>{{"gid://shopify/Market/1", "EU"}}));
  auto lines = LogCapture::get().matching(mark, {"fetched markets"});
  ASSERT_EQ(lines.size(), 1u);
  // The span puts the domain and only the length of the token on the log line; the check on the
  // token text below keeps it that way.
  EXPECT_NE(lines[0].find("list_markets{domain=\"test-shop.myshopify.com\" token_len=19}"), std::string::npos)
      << lines[0];
  EXPECT_EQ(lines[0].find(kToken), std::string::npos);

  auto failed = commands::markets::list_markets(*client);
  ASSERT_FALSE(failed);
  // rfind with position 0 is a starts-with test, so whatever follows the status is left open.
  EXPECT_EQ(failed.error().display().rfind("Shopify API error: HTTP 500", 0), 0u);

  auto args = store_args();
  args["domain"] = " ";
  EXPECT_EQ(run("list_markets", args).error(), "Store domain cannot be empty.");
}
