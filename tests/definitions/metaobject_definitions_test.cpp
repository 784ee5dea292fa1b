// list_metaobject_definitions: the store's own list, page after page, then the definitions that
// metafield validations reference, fetched in batches of 50; discovery failing leaves the first list.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "commands/metaobjects.hpp"
#include "lookups/lookup_support.hpp"

using namespace velmorada;
using namespace velmorada::testing;
using namespace velmorada::testing::lookups;
using velmorada::commands::metaobjects::build_definitions_resolver_query;
using velmorada::commands::metaobjects::parse_definitions;

namespace {

// The number stands after the last slash, and Store::resolve reads it back from there.
std::string gid(int n) { return "gid://shopify/MetaobjectDefinition/" + std::to_string(n); }

// The default count of 3 differs from the count of 1 that Store::resolve gives, so a result shows
// which of the two queries a definition came from.
Json definition(int n, const Json& count = 3) {
  return {{"id", gid(n)},
          {"type", "type_" + std::to_string(n)},
          {"name", "Type " + std::to_string(n)},
          {"metaobjectsCount", count}};
}

// A metafield definition node of the discovery answer.
Json mf(const std::string& type, Json validations) {
  // The validations are taken as any Json so that a test can pass something that is not a list.
  return {{"type", {{"name", type}}}, {"validations", std::move(validations)}};
}
// Discovery follows a validation only under this name, and its value is the id of the definition
// referred to.
Json def_ref(const std::string& value) { return {{"name", "metaobject_definition_id"}, {"value", value}}; }

bool is_discovery(const RecordedRequest& r) {
  return r.document.find("DiscoverReferencedMetaobjectDefinitions") != std::string::npos;
}

// The store: its own definitions (served `page_size` at a time) and, per owner alias, its metafield
// definitions (served 250 at a time); Resolve answers every id it knows, null otherwise.
struct Store {
  std::vector<Json> own;
  std::size_t page_size = 100;
  // The keys have to match the aliases that discovery_page loops over. An owner type without a key
  // is served as an empty list.
  std::map<std::string, std::vector<Json>> metafield_defs;  // "product", "variant", "collection"
  std::set<std::string> resolvable;
  // Compared with resolve_batches after that has been raised, so the first batch is number 1 and
  // the value 0 matches no batch.
  int fail_resolve_batch = 0;  // 1-based; 0 = none
  int resolve_batches = 0;

  FakeReply own_page(const RecordedRequest& r) const {
    // The cursor is a start index written as text, and null stands for the beginning. With 230
    // definitions and pages of 100 the cursors are null, 100 and 200.
    std::size_t start = r.variables["cursor"].is_null() ? 0 : std::stoul(r.variables["cursor"].get<std::string>());
    Json nodes = Json::array();
    for (std::size_t i = start; i < std::min(own.size(), start + page_size); ++i) nodes.push_back(own[i]);
    bool more = start + page_size < own.size();
    return FakeReply::data(
        {{"metaobjectDefinitions", nodes_page(nodes, more, more ? Json(std::to_string(start + page_size)) : Json())}});
  }
  // One discovery query covers up to three owner types, each with its own flag, cursor and page,
  // so the answer is put together alias by alias.
  FakeReply discovery_page(const RecordedRequest& r) const {
    Json data = Json::object();
    for (const auto& alias : {"product", "variant", "collection"}) {
      // An alias that is switched off gets no key in the answer, not an empty page.
      if (!r.variables[alias].get<bool>()) continue;
      const Json& c = r.variables[std::string(alias) + "Cursor"];
      std::size_t start = c.is_null() ? 0 : std::stoul(c.get<std::string>());
      auto it = metafield_defs.find(alias);
      // For an owner type without definitions the iterator is at the end. The total of 0 then
      // keeps the loop below from running, so the iterator is not dereferenced.
      std::size_t total = it == metafield_defs.end() ? 0 : it->second.size();
      Json nodes = Json::array();
      for (std::size_t i = start; i < std::min(total, start + 250); ++i) nodes.push_back(it->second[i]);
      // With 600 definitions the first page hands out cursor 250 and the second 500; on the third,
      // 500 + 250 is not below 600, so paging ends there.
      bool more = start + 250 < total;
      data[alias] = nodes_page(nodes, more, more ? Json(std::to_string(start + 250)) : Json());
    }
    return FakeReply::data(data);
  }
  FakeReply resolve(const RecordedRequest& r) {
    // Every batch is counted, the failing one too, and the count runs on for the life of the
    // Store. That is why this method cannot be const like the two above.
    if (++resolve_batches == fail_resolve_batch) return throttled_reply();
    Json data = Json::object();
    for (auto it = r.variables.begin(); it != r.variables.end(); ++it) {
      std::string id = it.value();
      // Dropping the two letters of "id" turns a variable such as id12 into the alias d12, which
      // is how build_definitions_resolver_query pairs them.
      std::string alias = "d" + it.key().substr(2);
      if (resolvable.contains(id)) {
        // Only ids listed as resolvable get this far. An id without digits after the slash, like
        // the bare prefix used in one test, must stay off that list because stoi would throw on
        // it.
        int n = std::stoi(id.substr(id.rfind('/') + 1));
        data[alias] = definition(n, 1);
      } else {
        // An unknown id is answered with null under its alias, and the request as a whole still
        // succeeds.
        data[alias] = nullptr;
      }
    }
    return FakeReply::data(data);
  }
  // The handlers keep a pointer to this Store, so it must stay alive and in place while requests
  // are made. A copy needs its own call to serve.
  void serve(FakeAdmin& fake) {
    fake.on("metaobjectDefinitions", [this](const RecordedRequest& r) { return own_page(r); });
    fake.on("metafieldDefinitions", [this](const RecordedRequest& r) { return discovery_page(r); });
    fake.on("metaobjectDefinition", [this](const RecordedRequest& r) { return resolve(r); });
  }
};

// Compares the whole field name, which keeps the list query (metaobjectDefinitions) apart from the
// resolver query (metaobjectDefinition), whose names differ by one letter.
std::vector<RecordedRequest> with_root(const std::vector<RecordedRequest>& reqs, const std::string& root) {
  std::vector<RecordedRequest> out;
  for (const auto& r : reqs)
    if (r.root_field == root) out.push_back(r);
  return out;
}

}  // namespace

TEST(ResolverQuery, NumbersItsVariablesAndAliasesFromZero) {
  // The text and the variables are built together and have to agree: id0 carries the first id
  // given and feeds alias d0, id1 the second.
  auto [text, vars] = build_definitions_resolver_query({gid(7), gid(9)});
  EXPECT_EQ(text,
            "query Resolve($id0: ID!, $id1: ID!) {\n"
            "  d0: metaobjectDefinition(id: $id0) { id type name metaobjectsCount }\n"
            "  d1: metaobjectDefinition(id: $id1) { id type name metaobjectsCount }\n"
            "}");
  EXPECT_EQ(vars, Json({{"id0", gid(7)}, {"id1", gid(9)}}));
}

TEST(ParseDefinitions, SkipsIncompleteNodesAndReadsCountsLeniently) {
  // Only a whole number that fits a signed 64-bit count is kept, negative ones included. 3.0,
  // null, the text "7" and the largest unsigned 64-bit value all read as 0, and none of them costs
  // the definition its place.
  Json nodes = {definition(1, 3),   definition(2, 3.0), definition(3, nullptr),
                definition(4, "7"), definition(5, -2),  definition(6, 18446744073709551615ull)};
  // A missing count also reads as 0, but a missing name or a type that is not text drops the node.
  // Nine nodes go in and seven definitions come out.
  Json no_count = definition(7);
  no_count.erase("metaobjectsCount");
  nodes.push_back(no_count);
  Json no_name = definition(8);
  no_name.erase("name");
  nodes.push_back(no_name);
  Json numeric_type = definition(9);
  numeric_type["type"] = 9;
  nodes.push_back(numeric_type);
  auto defs = parse_definitions({{"metaobjectDefinitions", {{"nodes", nodes}}}}, "metaobjectDefinitions");
  ASSERT_EQ(defs.size(), 7u);
  std::vector<std::int64_t> counts;
  for (const auto& d : defs) counts.push_back(d.metaobjects_count);
  EXPECT_EQ(counts, (std::vector<std::int64_t>{3, 0, 0, 0, -2, 0, 0}));
  EXPECT_TRUE(parse_definitions(Json::object(), "metaobjectDefinitions").empty());
  EXPECT_TRUE(parse_definitions({{"metaobjectDefinitions", {{"nodes", "x"}}}}, "metaobjectDefinitions").empty());
}

TEST(ListMetaobjectDefinitions, EmptyStoreSendsTheListAndOneDiscoveryQuery) {
  FakeAdmin fake;
  Store store;
  store.serve(fake);
  auto mark = LogCapture::get().mark();
  auto r = run("list_metaobject_definitions", store_args());
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value(), Json::array());
  auto reqs = fake.graphql_requests();
  // A store without definitions still sends two requests, because metafields may refer to
  // definitions that its own list does not show.
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].variables, Json({{"cursor", nullptr}}));
  EXPECT_TRUE(is_discovery(reqs[1]));
  // The first discovery query has all three owner types switched on and no cursors yet.
  EXPECT_EQ(reqs[1].variables, Json({{"product", true},
                                     {"productCursor", nullptr},
                                     {"variant", true},
                                     {"variantCursor", nullptr},
                                     {"collection", true},
                                     {"collectionCursor", nullptr}}));
  EXPECT_EQ(LogCapture::get().matching(mark, {"listed metaobject definitions", "phase1=0 discovered=0 total=0"}).size(),
            1u);
  EXPECT_TRUE(LogCapture::get().matching(mark, {"resolving referenced metaobject definitions"}).empty());
}

TEST(ListMetaobjectDefinitions, AppendsReferencedDefinitionsOnceAndSkipsKnownOnes) {
  FakeAdmin fake;
  Store store;
  store.own = {definition(1), definition(2)};
  // Of these entries only gid 10 and the bare prefix are asked for. The validation named "other"
  // is ignored even inside a reference field, so gid 11 is not asked for, and the null type and
  // the text in place of a list are passed over without ending the discovery.
  store.metafield_defs["product"] = {
      mf("metaobject_reference", {def_ref(gid(10)), {{"name", "other"}, {"value", gid(11)}}}),
      mf("list.metaobject_reference", {def_ref(gid(1))}),                                // already listed
      mf("single_line_text_field", {def_ref(gid(12))}),                                  // another type
      mf("list.mixed_reference", {def_ref(gid(13))}),                                    // another type
      mf("metaobject_reference", {def_ref("gid://shopify/Metaobject/5"), def_ref("")}),  // not a definition gid
      mf("metaobject_reference", {def_ref("gid://shopify/MetaobjectDefinition/")}),      // the bare prefix counts
      {{"type", nullptr}, {"validations", {def_ref(gid(14))}}},
      mf("metaobject_reference", "not a list"),
  };
  // gid 10 turns up a second time under another owner type and must be asked for once. gid 404 is
  // asked for but not resolvable, so its null answer adds nothing to the result.
  store.metafield_defs["collection"] = {mf("list.metaobject_reference", {def_ref(gid(10)), def_ref(gid(404))})};
  store.resolvable = {gid(10)};
  store.serve(fake);
  auto mark = LogCapture::get().mark();
  auto r = run("list_metaobject_definitions", store_args());
  ASSERT_TRUE(r.ok) << r.error();
  Json defs = r.value();
  // The store's own definitions come first in their order, and the discovered ones are appended.
  ASSERT_EQ(defs.size(), 3u);
  EXPECT_EQ(defs[0]["id"], gid(1));
  EXPECT_EQ(defs[1]["id"], gid(2));
  EXPECT_EQ(defs[2], Json({{"id", gid(10)}, {"type", "type_10"}, {"name", "Type 10"}, {"metaobjectsCount", 1}}));

  auto resolves = with_root(fake.graphql_requests(), "metaobjectDefinition");
  ASSERT_EQ(resolves.size(), 1u);
  std::set<std::string> asked;
  // Collected into a set because the order in which the ids are sent is not part of what is
  // checked.
  for (auto it = resolves[0].variables.begin(); it != resolves[0].variables.end(); ++it) asked.insert(it.value());
  EXPECT_EQ(asked, (std::set<std::string>{gid(10), gid(404), "gid://shopify/MetaobjectDefinition/"}));
  // The wanted figure counts the distinct ids asked for, while discovered below counts those that
  // were answered: 3 asked, 1 found.
  EXPECT_EQ(
      LogCapture::get().matching(mark, {"resolving referenced metaobject definitions in batches", "wanted=3"}).size(),
      1u);
  EXPECT_EQ(LogCapture::get().matching(mark, {"listed metaobject definitions", "phase1=2 discovered=1 total=3"}).size(),
            1u);
}

TEST(ListMetaobjectDefinitions, OnlyKnownReferencesSendNoResolve) {
  FakeAdmin fake;
  Store store;
  store.own = {definition(1)};
  // The only reference points at a definition from the store's own list, so it is filtered out
  // before batching and nothing is left to ask.
  store.metafield_defs["variant"] = {mf("list.metaobject_reference", {def_ref(gid(1))})};
  store.serve(fake);
  auto r = run("list_metaobject_definitions", store_args());
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value().size(), 1u);
  EXPECT_TRUE(with_root(fake.graphql_requests(), "metaobjectDefinition").empty());
}

TEST(ListMetaobjectDefinitions, PagesThroughTheStoresListAndEveryOwnerTypesDefinitions) {
  FakeAdmin fake;
  Store store;
  for (int i = 1; i <= 230; ++i) store.own.push_back(definition(i));
  // 600 product metafield definitions (three pages), 10 variant ones (one page), none for collections;
  // the last product page references a definition the store's list does not hold.
  for (int i = 0; i < 599; ++i) store.metafield_defs["product"].push_back(mf("single_line_text_field", Json::array()));
  store.metafield_defs["product"].push_back(mf("metaobject_reference", {def_ref(gid(1000))}));
  // These point at gid 1 to 10, which the store's own list already holds, so only gid 1000 remains
  // to be resolved.
  for (int i = 0; i < 10; ++i)
    store.metafield_defs["variant"].push_back(mf("metaobject_reference", {def_ref(gid(1 + i))}));
  store.resolvable = {gid(1000)};
  store.serve(fake);
  auto r = run("list_metaobject_definitions", store_args());
  ASSERT_TRUE(r.ok) << r.error();
  Json defs = r.value();
  ASSERT_EQ(defs.size(), 231u);
  EXPECT_EQ(defs[229]["id"], gid(230));
  EXPECT_EQ(defs[230]["id"], gid(1000));

  auto reqs = fake.graphql_requests();
  auto lists = with_root(reqs, "metaobjectDefinitions");
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[1].variables["cursor"], "100");
  EXPECT_EQ(lists[2].variables["cursor"], "200");
  std::vector<RecordedRequest> discovery;
  for (const auto& q : reqs)
    if (is_discovery(q)) discovery.push_back(q);
  // The owner type with the most pages sets the number of queries: three for the 600 product
  // definitions, with the variants and collections done in the first.
  ASSERT_EQ(discovery.size(), 3u);
  // Owner types whose pages are done are switched off; the others carry their own cursors.
  EXPECT_EQ(discovery[1].variables, Json({{"product", true},
                                          {"productCursor", "250"},
                                          {"variant", false},
                                          {"variantCursor", nullptr},
                                          {"collection", false},
                                          {"collectionCursor", nullptr}}));
  EXPECT_EQ(discovery[2].variables["productCursor"], "500");
}

TEST(ListMetaobjectDefinitions, BatchesOfFiftyAndAFailingLaterBatchDropsAllDiscoveries) {
  Store base;
  base.own = {definition(1)};
  Json validations = Json::array();
  // One metafield carries all 120 references in a single list of validations, so batching works on
  // the collected ids and not per metafield: 50, 50 and 20.
  for (int i = 0; i < 120; ++i) validations.push_back(def_ref(gid(100 + i)));
  base.metafield_defs["product"] = {mf("list.metaobject_reference", validations)};
  for (int i = 0; i < 120; ++i) base.resolvable.insert(gid(100 + i));

  {
    FakeAdmin fake;
    // Copied before serving, so the batch counter starts at 0 in both blocks and the handlers
    // point at this copy.
    Store store = base;
    store.serve(fake);
    auto r = run("list_metaobject_definitions", store_args());
    ASSERT_TRUE(r.ok) << r.error();
    EXPECT_EQ(r.value().size(), 121u);
    auto resolves = with_root(fake.graphql_requests(), "metaobjectDefinition");
    ASSERT_EQ(resolves.size(), 3u);
    EXPECT_EQ(resolves[0].variables.size(), 50u);
    EXPECT_EQ(resolves[1].variables.size(), 50u);
    EXPECT_EQ(resolves[2].variables.size(), 20u);
    // Numbering starts again at 0 in every batch. The last one holds 20 ids, id0 to id19, so id20
    // must not appear in it.
    EXPECT_NE(resolves[2].document.find("query Resolve($id0: ID!, "), std::string::npos);
    EXPECT_EQ(resolves[2].document.find("$id20"), std::string::npos);
  }
  {
    FakeAdmin fake;
    Store store = base;
    store.fail_resolve_batch = 2;
    store.serve(fake);
    auto mark = LogCapture::get().mark();
    auto r = run("list_metaobject_definitions", store_args());
    ASSERT_TRUE(r.ok) << r.error();
    // The 50 definitions from the first batch were resolved before the second one failed, and they
    // are dropped too: discovery counts as a whole or not at all. The call itself still succeeds,
    // and the failure shows only in the warning.
    EXPECT_EQ(r.value(), Json::array({definition(1)}));
    EXPECT_EQ(
        LogCapture::get()
            .matching(mark, {"WARN", "metaobject discovery via metafield validations failed; surfacing phase-1 only",
                             "error=\"Shopify GraphQL error: Throttled\""})
            .size(),
        1u);
    EXPECT_EQ(
        LogCapture::get().matching(mark, {"listed metaobject definitions", "phase1=1 discovered=0 total=1"}).size(),
        1u);
  }
}

TEST(ListMetaobjectDefinitions, DiscoveryFailureKeepsTheListButAListFailureFails) {
  {
    FakeAdmin fake;
    Store store;
    store.own = {definition(1)};
    store.serve(fake);
    fake.on_sequence("metafieldDefinitions", {FakeReply::text("", 500)});
    auto r = run("list_metaobject_definitions", store_args());
    ASSERT_TRUE(r.ok) << r.error();
    EXPECT_EQ(r.value().size(), 1u);
  }
  {
    FakeAdmin fake;
    // The store's own list has no fallback, so its error ends the command. The 401 is reported
    // with a fixed text in place of the server's message.
    fake.on_sequence("metaobjectDefinitions", {FakeReply::json({{"errors", "[API] Invalid API key"}}, 401)});
    auto r = run("list_metaobject_definitions", store_args());
    EXPECT_EQ(r.error(), "Invalid Admin API access token. Please check your token.");
  }
  {
    FakeAdmin fake;
    auto args = store_args();
    args["domain"] = "";
    EXPECT_EQ(run("list_metaobject_definitions", args).error(), "Store domain cannot be empty.");
    EXPECT_TRUE(fake.graphql_requests().empty());
  }
}
