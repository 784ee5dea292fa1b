// probe_max_image_count through the fake Admin API: paging, the filter variable, what counts.
#include <gtest/gtest.h>

#include "commands/image_probe.hpp"
#include "lookups/lookup_support.hpp"

using namespace velmorada;
using namespace velmorada::testing;
using namespace velmorada::testing::lookups;

namespace {

// Scripts pages of products with edge() and page(), runs the probe command, and checks its answer
// or error and, in most tests, how many requests it sent. The request count shows whether paging
// went on or stopped, which the largest count alone would not reveal. The query text is compared
// exactly, so even a change of spacing in the command's document fails the first test.
const std::string kProbeText =
    "query ProbeImages($q: String, $cursor: String) { products(first: 250, query: $q, after: $cursor) { edges { node "
    "{ id mediaCount { count } } } pageInfo { hasNextPage endCursor } } }";

// The count is any JSON value, so that tests can also send strings, nulls and fractions.
Json edge(int n, const Json& count) {
  return {{"node", {{"id", "gid://shopify/Product/" + std::to_string(n)}, {"mediaCount", {{"count", count}}}}}};
}

// The page flag and the cursor are set separately, so a last page can still carry a cursor, as c2
// does below.
FakeReply page(Json edges, bool has_next, const Json& cursor) {
  return FakeReply::data(
      {{"products", {{"edges", std::move(edges)}, {"pageInfo", {{"hasNextPage", has_next}, {"endCursor", cursor}}}}}});
}

Json probe_args(const std::string& filter) { return store_args({{"filter", filter}}); }

}  // namespace

TEST(ProbeMaxImageCount, FollowsEveryPageAndAnswersTheLargestCount) {
  FakeAdmin fake;
  // The largest count, 7, appears twice on the first page, and the 5 on the second must not
  // replace it. Cursor c2 is never followed, because its page says there is no next one.
  fake.on_sequence("products",
                   {page({edge(1, 3), edge(2, 7), edge(3, 7)}, true, "c1"), page({edge(4, 5)}, false, "c2")});
  // Limits the log searches below to lines written after this point.
  auto mark = LogCapture::get().mark();
  auto r = run("probe_max_image_count", probe_args("  vendor:Acme  "));
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value(), 7);
  auto reqs = fake.graphql_requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].document, kProbeText);
  // The filter is sent without its outer spaces. The first request has a null cursor, the second
  // the endCursor of the first page with the same filter.
  EXPECT_EQ(reqs[0].variables, Json({{"q", "vendor:Acme"}, {"cursor", nullptr}}));
  EXPECT_EQ(reqs[1].variables, Json({{"q", "vendor:Acme"}, {"cursor", "c1"}}));
  EXPECT_EQ(LogCapture::get().matching(mark, {"probe_max_image_count complete", "max=7"}).size(), 1u);
  // The span keeps the filter as given.
  EXPECT_FALSE(LogCapture::get().matching(mark, {"filter=\"  vendor:Acme  \""}).empty());
}

TEST(ProbeMaxImageCount, BlankFilterSelectsAllAndNoProductsAnswersZero) {
  // Tabs and line ends count as blank too. Such a filter is sent as null and not as an empty
  // string.
  for (const char* filter : {"", "   ", "\t\n"}) {
    FakeAdmin fake;
    fake.on_sequence("products", {page(Json::array(), false, nullptr)});
    auto r = run("probe_max_image_count", probe_args(filter));
    ASSERT_TRUE(r.ok) << r.error();
    EXPECT_EQ(r.value(), 0);
    auto reqs = fake.graphql_requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].variables["q"], nullptr);
  }
}

TEST(ProbeMaxImageCount, CountsThatAreNotWholeNonNegativeNumbersArePassedOver) {
  FakeAdmin fake;
  // Of these only 2 and 99999999999 are usable counts. A negative number, a string, a null, a node
  // without mediaCount and a null node must be skipped without failing the probe.
  Json edges = {edge(1, -9),
                edge(2, 4.0),
                edge(3, "12"),
                edge(4, nullptr),
                edge(5, 2),
                Json{{"node", {{"id", "x"}}}},
                Json{{"node", nullptr}},
                edge(6, 99999999999)};
  fake.on_sequence("products", {page(edges, false, nullptr)});
  auto r = run("probe_max_image_count", probe_args(""));
  ASSERT_TRUE(r.ok) << r.error();
  // A count beyond 32 bits is narrowed to the largest 32-bit value.
  EXPECT_EQ(r.value(), 4294967295u);

  // The huge count above would hide a wrongly accepted smaller one. Without it, 2 wins only if 4.5
  // is passed over.
  FakeAdmin fake2;
  fake2.on_sequence("products", {page({edge(1, -9), edge(2, 4.5), edge(5, 2)}, false, nullptr)});
  EXPECT_EQ(run("probe_max_image_count", probe_args("")).value(), 2);
}

TEST(ProbeMaxImageCount, EndsWhenThereIsNoUsableCursor) {
  // Going on takes both a hasNextPage that is really true and a cursor: here the cursor is null,
  // the flag is the string "true", or pageInfo is absent. A probe that went on with a null cursor
  // would ask for the first page again.
  for (const Json& page_info : {Json{{"hasNextPage", true}, {"endCursor", nullptr}},
                                Json{{"hasNextPage", "true"}, {"endCursor", "c"}}, Json(nullptr)}) {
    FakeAdmin fake;
    Json products = {{"edges", {edge(1, 6)}}};
    // The null entry stands for a reply that leaves pageInfo out altogether.
    if (!page_info.is_null()) products["pageInfo"] = page_info;
    fake.on_data("products", {{"products", products}});
    auto r = run("probe_max_image_count", probe_args(""));
    ASSERT_TRUE(r.ok) << r.error();
    EXPECT_EQ(r.value(), 6);
    EXPECT_EQ(fake.graphql_requests().size(), 1u) << page_info.dump();
  }
  // products null or without edges counts nothing.
  FakeAdmin fake;
  fake.on_sequence("products", {FakeReply::data({{"products", nullptr}})});
  EXPECT_EQ(run("probe_max_image_count", probe_args("")).value(), 0);
}

TEST(ProbeMaxImageCount, FailuresFailTheWholeProbe) {
  {
    FakeAdmin fake;
    // The first page already gave 8, but the throttled second page turns the whole answer into an
    // error: a maximum over some of the products could be too low.
    fake.on_sequence("products", {page({edge(1, 8)}, true, "c1"), throttled_reply()});
    auto r = run("probe_max_image_count", probe_args(""));
    EXPECT_EQ(r.error(), "Shopify GraphQL error: Throttled");
    EXPECT_EQ(fake.graphql_requests().size(), 2u);
  }
  {
    FakeAdmin fake;
    // A reply with no products member is an error, unlike products given as null, which answers 0.
    fake.on_sequence("products", {FakeReply::data({{"shop", {{"name", "x"}}}})});
    EXPECT_EQ(run("probe_max_image_count", probe_args("")).error(), "probe: no products in response");
  }
  {
    FakeAdmin fake;
    auto args = probe_args("");
    // A blank domain and a missing filter are both refused before any request is sent.
    args["domain"] = " ";
    EXPECT_EQ(run("probe_max_image_count", args).error(), "Store domain cannot be empty.");
    EXPECT_FALSE(run("probe_max_image_count", store_args()).ok) << "filter is required";
    EXPECT_TRUE(fake.graphql_requests().empty());
  }
}
