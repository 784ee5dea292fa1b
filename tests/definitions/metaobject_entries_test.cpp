// fetch_metaobjects: every entry of one type, following the cursor pages to the end.
#include <gtest/gtest.h>

#include "commands/metaobjects.hpp"
#include "lookups/lookup_support.hpp"

using namespace velmorada;
using namespace velmorada::testing;
using namespace velmorada::testing::lookups;

namespace {

// Compared character for character, including the line break at the start and the indentation. Its
// page size of 250 is the step that paged uses below.
const std::string kFetchText =
    "\nquery FetchMetaobjects($type: String!, $cursor: String) {\n    metaobjects(type: $type, first: 250, after: "
    "$cursor) {\n        pageInfo { hasNextPage endCursor }\n        nodes { id handle displayName type }\n    }\n}\n";

// The keys are the same in the answer and in the command's result, so one helper gives both the
// node that is served and the row that is expected.
Json entry(int n, const std::string& type = "colour") {
  return {{"id", "gid://shopify/Metaobject/" + std::to_string(n)},
          {"handle", "h-" + std::to_string(n)},
          {"displayName", "Entry " + std::to_string(n)},
          {"type", type}};
}

// n entries served 250 to a page.
FakeReply paged(const RecordedRequest& r, int n) {
  // The cursor is a start index written as text, with null for the beginning. For 600 entries the
  // cursors null, 250 and 500 give pages of 250, 250 and 100.
  int start = r.variables["cursor"].is_null() ? 0 : std::stoi(r.variables["cursor"].get<std::string>());
  Json nodes = Json::array();
  for (int i = start; i < std::min(n, start + 250); ++i) nodes.push_back(entry(i + 1));
  bool more = start + 250 < n;
  return FakeReply::data({{"metaobjects", nodes_page(nodes, more, more ? Json(std::to_string(start + 250)) : Json())}});
}

// The command takes the type as typeName, while the query variable it fills is called type.
Json fetch_args(const std::string& type) { return store_args({{"typeName", type}}); }

}  // namespace

TEST(FetchMetaobjects, FollowsCursorPagesToTheEnd) {
  struct Case {
    int entries;
    std::size_t pages;
  };
  // An empty type still costs one request, a page that is exactly full is not followed by an empty
  // one, and 600 entries need three.
  for (const auto& c : std::vector<Case>{{0, 1}, {250, 1}, {600, 3}}) {
    FakeAdmin fake;
    fake.on("metaobjects", [n = c.entries](const RecordedRequest& r) { return paged(r, n); });
    auto mark = LogCapture::get().mark();
    auto r = run("fetch_metaobjects", fetch_args("colour"));
    ASSERT_TRUE(r.ok) << r.error();
    Json rows = r.value();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.entries));
    // With no entries the index below would be -1.
    if (c.entries) {
      EXPECT_EQ(rows[c.entries - 1], entry(c.entries));
    }
    auto reqs = fake.graphql_requests();
    ASSERT_EQ(reqs.size(), c.pages);
    EXPECT_EQ(reqs[0].document, kFetchText);
    EXPECT_EQ(reqs[0].variables, Json({{"type", "colour"}, {"cursor", nullptr}}));
    for (std::size_t i = 1; i < reqs.size(); ++i) EXPECT_EQ(reqs[i].variables["cursor"], std::to_string(250 * i));
    auto total = "total=" + std::to_string(c.entries) + " pages=" + std::to_string(c.pages);
    EXPECT_EQ(LogCapture::get().matching(mark, {"INFO", "fetched metaobjects", total}).size(), 1u) << total;
    // Pages are numbered from 1, and the running total already includes the page being logged, so
    // on the last page it equals the overall total.
    auto last_page =
        "page=" + std::to_string(c.pages) + " running_total=" + std::to_string(c.entries) + " has_next=false";
    EXPECT_EQ(LogCapture::get().matching(mark, {"DEBUG", "metaobjects page fetched", last_page}).size(), 1u)
        << last_page;
  }
}

TEST(FetchMetaobjects, TypeNameTravelsAsAVariable) {
  FakeAdmin fake;
  fake.on("metaobjects", [](const RecordedRequest& r) { return paged(r, 0); });
  // This text would close the argument and add a field of its own if it were pasted into the
  // query. The document has to stay the same, with the whole text arriving as the value of the
  // type argument.
  const std::string type = R"(a") { shop { name } } #)";
  ASSERT_TRUE(run("fetch_metaobjects", fetch_args(type)).ok);
  auto req = fake.graphql_requests().at(0);
  EXPECT_EQ(req.document, kFetchText);
  EXPECT_EQ(req.root_arguments["type"], type);
}

TEST(FetchMetaobjects, SkipsIncompleteNodesAndStopsWithoutACursor) {
  FakeAdmin fake;
  Json null_handle = entry(2);
  null_handle["handle"] = nullptr;
  // The entry with a null handle and the null node are skipped, and the others keep their order.
  Json nodes = {entry(1), null_handle, Json(nullptr), entry(3)};
  // The page claims that more follow but gives no cursor. Another request with a null cursor would
  // start again from the first page, so paging has to end here after one request.
  fake.on_sequence("metaobjects", {FakeReply::data({{"metaobjects", nodes_page(nodes, true, nullptr)}})});
  auto r = run("fetch_metaobjects", fetch_args("colour"));
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value(), Json::array({entry(1), entry(3)}));
  EXPECT_EQ(fake.graphql_requests().size(), 1u);
}

TEST(FetchMetaobjects, NullMemberIsEmptyButAMissingOneOrAFailedPageFails) {
  {
    FakeAdmin fake;
    // A member that is present but null means no entries, whereas in the next block the member is
    // not there at all, and that is an error.
    fake.on_sequence("metaobjects", {FakeReply::data({{"metaobjects", nullptr}})});
    auto r = run("fetch_metaobjects", fetch_args("colour"));
    ASSERT_TRUE(r.ok) << r.error();
    EXPECT_EQ(r.value(), Json::array());
  }
  {
    FakeAdmin fake;
    fake.on_sequence("metaobjects", {FakeReply::data({{"shop", nullptr}})});
    EXPECT_EQ(run("fetch_metaobjects", fetch_args("colour")).error(), "metaobjects field missing from response");
  }
  {
    FakeAdmin fake;
    int calls = 0;
    // The counter is captured by reference so that it lasts across requests. The third page fails
    // after 500 entries have been read, and the command returns the error instead of those
    // entries.
    fake.on("metaobjects", [&](const RecordedRequest& r) { return ++calls == 3 ? throttled_reply() : paged(r, 600); });
    EXPECT_EQ(run("fetch_metaobjects", fetch_args("colour")).error(), "Shopify GraphQL error: Throttled");
    EXPECT_EQ(fake.graphql_requests().size(), 3u);
  }
  {
    FakeAdmin fake;
    auto args = fetch_args("colour");
    args["domain"] = "";
    EXPECT_EQ(run("fetch_metaobjects", args).error(), "Store domain cannot be empty.");
    // Without a type name the command fails before anything is sent, just as it does with an empty
    // domain.
    EXPECT_FALSE(run("fetch_metaobjects", store_args()).ok) << "typeName is required";
    EXPECT_TRUE(fake.graphql_requests().empty());
  }
}
