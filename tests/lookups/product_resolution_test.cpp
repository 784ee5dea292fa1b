// Handle, variant and product-variant resolution through the fake Admin API: one entry per input,
// the search terms, the id chunks, and failed lookups failing the command instead of passing for
// "not found".
#include <gtest/gtest.h>

#include <functional>

#include "commands/product_resolution.hpp"
#include "lookups/lookup_support.hpp"

using namespace velmorada;
using namespace velmorada::testing;
using namespace velmorada::testing::lookups;

namespace {

// The query texts are written out here instead of being taken from the command, so a change to
// what is sent shows up as a failing comparison. Several candidates are requested because the
// search is loose and the wanted product need not be alone in the answer.
const std::string kHandleText =
    "query ProductByHandle($q: String!) { products(first: 5, query: $q) { edges { node { id handle } } } }";
const std::string kVariantText =
    "query VariantProducts($ids: [ID!]!) { nodes(ids: $ids) { ... on ProductVariant { id product { id } } } }";

// The handle is a Json value but the id is a string, so an edge with an id of another type has to
// be written by hand.
Json product_edge(const std::string& id, const Json& handle) { return {{"node", {{"id", id}, {"handle", handle}}}}; }

// The platform's search: products whose handle matches the term loosely (case, spaces), as the
// real search does, in the order given.
FakeReply search_reply(const std::vector<std::pair<std::string, std::string>>& products, const std::string& term) {
  Json edges = Json::array();
  // The term must begin with `handle:`; the rest is the wanted handle, still escaped. For the bare
  // `handle:` of an empty handle this is an empty string, which is found in every handle, so the
  // whole catalogue comes back and the command has to reject it.
  std::string wanted = term.substr(std::string("handle:").size());
  // Drops spaces and lowers the case, so " mug" and "Linen-Shirt" do find products here although
  // neither is an exact handle. The cast to unsigned char is needed because `std::tolower` is
  // undefined for negative values other than EOF.
  auto fold = [](std::string s) {
    std::string out;
    for (char c : s)
      if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  // Matching is by substring: "linen-shirt" returns products 1 and 2, while "linen-shirt-blue"
  // returns product 2 alone.
  for (const auto& [id, handle] : products)
    if (fold(handle).find(fold(wanted)) != std::string::npos) edges.push_back(product_edge(id, handle));
  return FakeReply::data({{"products", {{"edges", edges}}}});
}

// One handle is the beginning of another on purpose, so a lookup of the shorter one gets two
// candidates.
const std::vector<std::pair<std::string, std::string>> kCatalogue = {
    {"gid://shopify/Product/1", "linen-shirt"},
    {"gid://shopify/Product/2", "linen-shirt-blue"},
    {"gid://shopify/Product/3", "mug"},
};

Json handles_args(Json handles) { return store_args({{"handles", std::move(handles)}}); }
Json variants_args(Json ids) { return store_args({{"variantGids", std::move(ids)}}); }

std::vector<std::string> variant_ids(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i <= n; ++i) out.push_back("gid://shopify/ProductVariant/" + std::to_string(i));
  return out;
}

// Answers `nodes` by position: variant i belongs to product i/10 (integer division), unless it is
// listed in `unknown`, which answers null.
FakeReply nodes_reply(const RecordedRequest& r) {
  // The number after the id's last slash decides the answer: variant 250 belongs to product 25,
  // and variants 1 to 9 to product 0.
  Json nodes = Json::array();
  for (const auto& id : r.variables["ids"]) {
    std::string s = id;
    auto n = std::stoul(s.substr(s.rfind('/') + 1));
    // Numbers ending in 99 are the unknown ones. The null keeps its place in the list, since the
    // command pairs nodes with ids by position.
    if (n % 100 == 99) nodes.push_back(nullptr);
    else nodes.push_back({{"id", s}, {"product", {{"id", "gid://shopify/Product/" + std::to_string(n / 10)}}}});
  }
  return FakeReply::data({{"nodes", nodes}});
}

// The requests of a chunked lookup: one per chunk, each the lookup's `document` with the next
// `chunk_sizes[i]` of `ids`, in input order.
void expect_chunks(const std::vector<RecordedRequest>& reqs, const std::string& document,
                   const std::vector<std::string>& ids, const std::vector<std::size_t>& chunk_sizes) {
  // Equal sizes must hold before the loop indexes `chunk_sizes`. A failed ASSERT returns only from
  // this helper, so callers check `HasFatalFailure` afterwards to stop their own test.
  ASSERT_EQ(reqs.size(), chunk_sizes.size()) << ids.size();
  // Running start of the next chunk: sizes 250, 250 and 100 compare positions 0 to 249, 250 to 499
  // and 500 to 599.
  std::size_t offset = 0;
  for (std::size_t i = 0; i < reqs.size(); ++i) {
    EXPECT_EQ(reqs[i].document, document);
    EXPECT_EQ(reqs[i].variables["ids"],
              Json(std::vector<std::string>(ids.begin() + offset, ids.begin() + offset + chunk_sizes[i])));
    offset += chunk_sizes[i];
  }
}

}  // namespace

TEST(HandleSearchTerm, EscapesBackslashesThenQuotesAndLeavesTheValueUnquoted) {
  using commands::products::handle_search_term;
  EXPECT_EQ(handle_search_term("tee"), "handle:tee");
  EXPECT_EQ(handle_search_term(""), "handle:");
  EXPECT_EQ(handle_search_term(R"(a"b)"), R"(handle:a\"b)");
  EXPECT_EQ(handle_search_term(R"(a\b)"), R"(handle:a\\b)");
  // This input shows why the order matters. Backslashes first turn `\"` into `\\"` and then
  // `\\\"`. Quotes first would end in four backslashes and a quote, leaving the quote unescaped.
  EXPECT_EQ(handle_search_term(R"(\")"), R"(handle:\\\")");
  EXPECT_EQ(handle_search_term("café-ü"), "handle:café-ü");
}

TEST(ResolveProductHandles, OneEntryPerHandleWithExactMatchesOnly) {
  FakeAdmin fake;
  fake.on("products", [](const RecordedRequest& r) { return search_reply(kCatalogue, r.variables["q"]); });
  // Taken before the command runs, so lines logged by earlier tests in the same process are not
  // counted. The first call also installs the capture, which must happen before the lines to be
  // checked are written.
  auto mark = LogCapture::get().mark();
  // Besides a repeat and an unknown handle, the list holds handles that the loose search does
  // answer but that differ from the stored ones: another case, a leading space and the empty
  // string. These must give null.
  Json handles = {"linen-shirt", "mug", "linen-shirt", "Linen-Shirt", " mug", "missing", "", R"(we"ird\h)"};
  auto r = run("resolve_product_handles", handles_args(handles));
  ASSERT_TRUE(r.ok) << r.error();
  Json expected = Json::array();
  for (auto [h, gid] : std::vector<std::pair<std::string, Json>>{{"linen-shirt", "gid://shopify/Product/1"},
                                                                 {"mug", "gid://shopify/Product/3"},
                                                                 {"linen-shirt", "gid://shopify/Product/1"},
                                                                 {"Linen-Shirt", nullptr},
                                                                 {" mug", nullptr},
                                                                 {"missing", nullptr},
                                                                 {"", nullptr},
                                                                 {R"(we"ird\h)", nullptr}})
    expected.push_back({{"handle", h}, {"gid", gid}});
  EXPECT_EQ(r.value(), expected);

  // One request per handle, duplicates included, each with its own escaped, unquoted term.
  auto reqs = fake.graphql_requests();
  ASSERT_EQ(reqs.size(), handles.size());
  EXPECT_EQ(reqs[0].document, kHandleText);
  EXPECT_EQ(reqs[0].variables, Json({{"q", "handle:linen-shirt"}}));
  // The empty handle is still searched for, and its entry is null although the fake answers with
  // the whole catalogue.
  EXPECT_EQ(reqs[6].variables["q"], "handle:");
  EXPECT_EQ(reqs[7].variables["q"], R"(handle:we\"ird\\h)");
  // The count is of entries, not of distinct products: "linen-shirt" twice and "mug" once make 3
  // of the 8 inputs.
  EXPECT_EQ(LogCapture::get().matching(mark, {"resolved product handles", "resolved=3", "total=8"}).size(), 1u);
}

TEST(ResolveProductHandles, PassesOverNonMatchingAndMalformedEdges) {
  FakeAdmin fake;
  // In order: an edge without a node, a different handle, the right handle with a numeric id, then
  // two sound exact matches. The first sound one, product 7, wins over product 8, and the unusable
  // edges before it do not fail the command.
  Json edges =
      Json::array({Json{{"node", nullptr}}, product_edge("gid://shopify/Product/9", "tee-2"),
                   Json{{"node", {{"id", 5}, {"handle", "tee"}}}}, product_edge("gid://shopify/Product/7", "tee"),
                   product_edge("gid://shopify/Product/8", "tee")});
  fake.on_data("products", {{"products", {{"edges", edges}}}});
  auto r = run("resolve_product_handles", handles_args({"tee"}));
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value()[0]["gid"], "gid://shopify/Product/7");
}

TEST(ResolveProductHandles, EmptyListSendsNothing) {
  FakeAdmin fake;
  auto mark = LogCapture::get().mark();
  auto r = run("resolve_product_handles", handles_args(Json::array()));
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value(), Json::array());
  EXPECT_TRUE(fake.graphql_requests().empty());
  // The summary line is written even when nothing was looked up.
  EXPECT_EQ(LogCapture::get().matching(mark, {"resolved product handles", "resolved=0", "total=0"}).size(), 1u);

  auto args = handles_args(Json::array());
  // The store arguments are checked although an empty list would need no request, so a blank
  // domain is still an error.
  args["domain"] = "";
  EXPECT_EQ(run("resolve_product_handles", args).error(), "Store domain cannot be empty.");
}

TEST(ResolveProductHandles, AFailedLookupFailsTheCommandNamingTheHandle) {
  // `reply` answers the second lookup in place of the search, and `cause` is text that must occur
  // somewhere in the command's error.
  struct Case {
    const char* label;
    FakeReply reply;
    const char* cause;
  };
  // The failures come from different layers: errors inside an HTTP 200 answer, an HTTP status, and
  // a well-formed answer that lacks the product list. The last must not pass for an empty search
  // result, which would read as "not found".
  const std::vector<Case> cases = {
      {"throttled", throttled_reply(), "Shopify GraphQL error: Throttled"},
      {"server error", FakeReply::text("busy", 503), "Shopify API error: HTTP 503"},
      {"graphql error", FakeReply::errors({"Internal error. Looks like something went wrong on our end."}),
       "Shopify GraphQL error: Internal error."},
      {"no product list", FakeReply::data({{"shop", nullptr}}), "the answer held no product list"},
  };
  for (const auto& c : cases) {
    FakeAdmin fake;
    // Declared inside the loop so that the count starts again for each case; the handler holds it
    // by reference.
    int n = 0;
    fake.on("products", [&](const RecordedRequest& r) {
      // The second handle's lookup fails; the others would resolve.
      if (++n == 2) return c.reply;
      return search_reply(kCatalogue, r.variables["q"]);
    });
    auto mark = LogCapture::get().mark();
    auto r = run("resolve_product_handles", handles_args({"linen-shirt", "mug", "linen-shirt-blue"}));
    ASSERT_FALSE(r.ok) << c.label;
    // `rfind` with position 0 matches only at the start, so this tests that the message begins
    // with the handle that failed, here the second one.
    EXPECT_EQ(r.error().rfind("Could not look up product handle \"mug\": ", 0), 0u) << c.label << ": " << r.error();
    EXPECT_NE(r.error().find(c.cause), std::string::npos) << c.label << ": " << r.error();
    EXPECT_EQ(fake.graphql_requests().size(), 2u) << c.label << ": nothing is looked up after a failure";
    // The mark is taken per case, so exactly one failure line must come from this run.
    EXPECT_EQ(LogCapture::get().matching(mark, {"INFO", "product handle resolve failed", "handle=\"mug\""}).size(), 1u)
        << c.label;
  }
}

TEST(ResolveVariantProducts, ChunksOf250InInputOrderPairedByPosition) {
  struct Case {
    std::size_t ids;
    std::vector<std::size_t> chunk_sizes;
  };
  // The sizes cover a single id, a full chunk, one id beyond it, and several chunks with a partial
  // last one.
  for (const auto& c : std::vector<Case>{{1, {1}}, {250, {250}}, {251, {250, 1}}, {600, {250, 250, 100}}}) {
    FakeAdmin fake;
    fake.on("nodes", nodes_reply);
    auto ids = variant_ids(c.ids);
    auto mark = LogCapture::get().mark();
    auto r = run("resolve_variant_products", variants_args(ids));
    ASSERT_TRUE(r.ok) << c.ids << r.error();
    expect_chunks(fake.graphql_requests(), kVariantText, ids, c.chunk_sizes);
    // Stops here if the number of requests was wrong, since the ASSERT in `expect_chunks` ended
    // only that function.
    if (::testing::Test::HasFatalFailure()) return;
    Json rows = r.value();
    ASSERT_EQ(rows.size(), c.ids);
    std::size_t resolved = 0;
    for (std::size_t i = 0; i < c.ids; ++i) {
      // Rows count from 0 and ids from 1. Row 250, the first of the second chunk, must hold
      // variant 251 and product 25, which fails if a later chunk's answers are paired from the
      // start of the list.
      std::size_t n = i + 1;
      EXPECT_EQ(rows[i]["variantId"], ids[i]);
      if (n % 100 == 99) {
        EXPECT_EQ(rows[i]["productId"], nullptr);
      } else {
        EXPECT_EQ(rows[i]["productId"], "gid://shopify/Product/" + std::to_string(n / 10));
        ++resolved;
      }
    }
    // Unknown variants count in the total only: of 600 ids the six ending in 99 are unknown,
    // giving `resolved=594 total=600`.
    auto summary = "resolved=" + std::to_string(resolved) + " total=" + std::to_string(c.ids);
    EXPECT_EQ(LogCapture::get().matching(mark, {"resolved variant → product ids", summary}).size(), 1u) << c.ids;
  }
}

TEST(ResolveVariantProducts, NodesThatAreNotVariantsOrLackAProductGiveNull) {
  FakeAdmin fake;
  // Five ids are sent and six nodes answered. A null, an object without members and a variant
  // without a product each give a null product id, and the surplus sixth node is ignored. Too few
  // nodes, by contrast, fail the command.
  Json nodes =
      Json::array({{{"id", "gid://shopify/ProductVariant/1"}, {"product", {{"id", "gid://shopify/Product/1"}}}},
                   nullptr,
                   Json::object(),  // an object of another type under the fragment
                   {{"id", "gid://shopify/ProductVariant/4"}, {"product", nullptr}},
                   {{"id", "gid://shopify/ProductVariant/1"}, {"product", {{"id", "gid://shopify/Product/1"}}}},
                   {{"id", "extra"}, {"product", {{"id", "ignored"}}}}});
  fake.on_data("nodes", {{"nodes", nodes}});
  Json ids = {"gid://shopify/ProductVariant/1", "gid://shopify/ProductVariant/404", "gid://shopify/Product/3",
              "gid://shopify/ProductVariant/4", "gid://shopify/ProductVariant/1"};
  auto r = run("resolve_variant_products", variants_args(ids));
  ASSERT_TRUE(r.ok) << r.error();
  Json expected = Json::array();
  // Positions 0 and 4 ask for the same variant and both get its product, so repeats keep their own
  // rows.
  for (std::size_t i = 0; i < ids.size(); ++i)
    expected.push_back(
        {{"variantId", ids[i]}, {"productId", i == 0 || i == 4 ? Json("gid://shopify/Product/1") : Json()}});
  EXPECT_EQ(r.value(), expected);
}

TEST(ResolveVariantProducts, EmptyListSendsNothing) {
  FakeAdmin fake;
  auto r = run("resolve_variant_products", variants_args(Json::array()));
  ASSERT_TRUE(r.ok) << r.error();
  EXPECT_EQ(r.value(), Json::array());
  EXPECT_TRUE(fake.graphql_requests().empty());
}

TEST(ResolveVariantProducts, AFailedChunkFailsTheCommandNamingItsIds) {
  struct Case {
    const char* label;
    FakeReply reply;
    const char* cause;
  };
  // The last two cases are answers without an error in them. Pairing goes by position, so one node
  // for 250 ids cannot be assigned and has to fail, whereas a null within a full list just means
  // an unknown id.
  const std::vector<Case> cases = {
      {"throttled", throttled_reply(), "Shopify GraphQL error: Throttled"},
      {"not a gid", FakeReply::errors({"Invalid global id 'abc'"}), "Shopify GraphQL error: Invalid global id 'abc'"},
      {"unauthorised", FakeReply::json({{"errors", "[API] Invalid API key or access token"}}, 401),
       "Invalid Admin API access token. Please check your token."},
      {"no node list", FakeReply::data(Json::object()), "the answer held no node list"},
      {"short node list", FakeReply::data({{"nodes", Json::array({nullptr})}}),
       "the answer held 1 entries for 250 ids"},
  };
  for (const auto& c : cases) {
    FakeAdmin fake;
    int n = 0;
    // Only the second request fails. The first and, if it were sent, the third would be answered
    // normally, so the request count below shows that the command stopped.
    fake.on("nodes", [&](const RecordedRequest& r) { return ++n == 2 ? c.reply : nodes_reply(r); });
    auto mark = LogCapture::get().mark();
    auto r = run("resolve_variant_products", variants_args(variant_ids(600)));
    ASSERT_FALSE(r.ok) << c.label;
    // 600 ids are split into 250, 250 and 100, so the second chunk covers ids 251 to 500, counted
    // from one.
    EXPECT_EQ(r.error().rfind("Could not look up the products of variants 251 to 500 (of 600): ", 0), 0u)
        << c.label << ": " << r.error();
    EXPECT_NE(r.error().find(c.cause), std::string::npos) << c.label << ": " << r.error();
    EXPECT_EQ(fake.graphql_requests().size(), 2u) << c.label;
    EXPECT_EQ(LogCapture::get().matching(mark, {"INFO", "variant→product resolve chunk failed"}).size(), 1u) << c.label;
  }
}

namespace {

// The count is the product's full number of variants, while at most two ids are listed. A product
// with three variants therefore answers a count of 3 with two ids.
const std::string kProductVariantsText =
    "query ProductVariantIds($ids: [ID!]!) { nodes(ids: $ids) { ... on Product { id variantsCount { count } "
    "variants(first: 2) { nodes { id } } } } }";

Json products_args(Json ids) { return store_args({{"productGids", std::move(ids)}}); }

std::vector<std::string> product_ids(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i <= n; ++i) out.push_back("gid://shopify/Product/" + std::to_string(i));
  return out;
}

// The store's catalogue by number: product n has three variants when n is a multiple of 3, else
// one (variant n*10+k); a number ending in 99 names no product (null).
std::size_t store_count(std::size_t n) { return n % 3 == 0 ? 3 : 1; }
// The factor of ten leaves room for `k`, which stays at 3 or below, so products do not share
// variant ids: product 12 has 121, 122 and 123.
std::string store_variant(std::size_t n, std::size_t k) {
  return "gid://shopify/ProductVariant/" + std::to_string(n * 10 + k);
}

FakeReply product_nodes_reply(const RecordedRequest& r) {
  Json nodes = Json::array();
  for (const auto& id : r.variables["ids"]) {
    std::string s = id;
    auto n = std::stoul(s.substr(s.rfind('/') + 1));
    if (n % 100 == 99) {
      // Keeps the unknown product's position; leaving it out would shift the later nodes onto the
      // wrong ids.
      nodes.push_back(nullptr);
      continue;
    }
    // The platform lists at most `first` of them.
    Json variants = Json::array();
    // Product 3 has three variants, so this lists 31 and 32 and leaves 33 to the count.
    for (std::size_t k = 1; k <= std::min<std::size_t>(store_count(n), 2); ++k)
      variants.push_back({{"id", store_variant(n, k)}});
    nodes.push_back({{"id", s}, {"variantsCount", {{"count", store_count(n)}}}, {"variants", {{"nodes", variants}}}});
  }
  return FakeReply::data({{"nodes", nodes}});
}

}  // namespace

TEST(ResolveProductVariants, ChunksOf100InInputOrderPairedByPosition) {
  struct Case {
    std::size_t ids;
    std::vector<std::size_t> chunk_sizes;
  };
  // With no ids there are no chunks, so no request may be sent, yet the result is an empty list
  // and the summary is still logged.
  for (const auto& c : std::vector<Case>{{0, {}}, {1, {1}}, {100, {100}}, {101, {100, 1}}, {250, {100, 100, 50}}}) {
    FakeAdmin fake;
    fake.on("nodes", product_nodes_reply);
    auto ids = product_ids(c.ids);
    auto mark = LogCapture::get().mark();
    auto r = run("resolve_product_variants", products_args(ids));
    ASSERT_TRUE(r.ok) << c.ids << r.error();
    expect_chunks(fake.graphql_requests(), kProductVariantsText, ids, c.chunk_sizes);
    if (::testing::Test::HasFatalFailure()) return;
    Json expected = Json::array();
    std::size_t found = 0;
    for (std::size_t n = 1; n <= c.ids; ++n) {
      if (n % 100 == 99) {
        // An unknown product has a null count but an empty id list, not a null one. The null count
        // is what sets it apart.
        expected.push_back({{"productId", ids[n - 1]}, {"variantsCount", nullptr}, {"variantIds", Json::array()}});
        continue;
      }
      // Two ids beside a count of 3 is the expected row: the listed ids are not topped up and the
      // count is not lowered to match them.
      Json variants = store_count(n) == 1 ? Json::array({store_variant(n, 1)})
                                          : Json::array({store_variant(n, 1), store_variant(n, 2)});
      expected.push_back({{"productId", ids[n - 1]}, {"variantsCount", store_count(n)}, {"variantIds", variants}});
      ++found;
    }
    EXPECT_EQ(r.value(), expected) << c.ids;
    // Of 250 products, 99 and 199 are unknown, so the line must read `resolved=248 total=250`.
    auto summary = "resolved=" + std::to_string(found) + " total=" + std::to_string(c.ids);
    EXPECT_EQ(LogCapture::get().matching(mark, {"resolved product → variant ids", summary}).size(), 1u) << c.ids;
  }
}

TEST(ResolveProductVariants, NodesThatAreNotProductsGiveNoCount) {
  FakeAdmin fake;
  Json one = {{"id", "gid://shopify/Product/1"},
              {"variantsCount", {{"count", 1}}},
              {"variants", {{"nodes", Json::array({{{"id", "gid://shopify/ProductVariant/11"}}})}}}};
  // The empty object stands for a node of another type and gives no count. A node that has an id
  // but lacks its count fails the command instead, as the next test shows. The fifth node exceeds
  // the four ids and is ignored.
  fake.on_data("nodes", {{"nodes", Json::array({one, nullptr, Json::object(), one, one})}});
  Json ids = {"gid://shopify/Product/1", "gid://shopify/Product/404", "gid://shopify/ProductVariant/3",
              "gid://shopify/Product/1"};
  auto r = run("resolve_product_variants", products_args(ids));
  ASSERT_TRUE(r.ok) << r.error();
  Json found = {{"productId", "gid://shopify/Product/1"},
                {"variantsCount", 1},
                {"variantIds", Json::array({"gid://shopify/ProductVariant/11"})}};
  auto none = [](const char* id) {
    return Json{{"productId", id}, {"variantsCount", nullptr}, {"variantIds", Json::array()}};
  };
  EXPECT_EQ(r.value(),
            Json::array({found, none("gid://shopify/Product/404"), none("gid://shopify/ProductVariant/3"), found}));
}

// The planner reads "no count" as "not known" and refuses the product; a lookup that could not be
// made must fail the command instead of passing for that.
TEST(ResolveProductVariants, AFailedChunkFailsTheCommandNamingItsIds) {
  // The second chunk's answer: the reply given, or the sound answer with its first node replaced.
  struct Case {
    const char* label;
    // A function, not a ready reply, because some cases build their answer from the ids of the
    // request.
    std::function<FakeReply(const RecordedRequest&)> reply;
    const char* cause;
  };
  // Wraps a ready reply as such a function. It is captured by value, so it outlives the temporary
  // it was made from.
  auto fixed = [](FakeReply reply) { return [reply](const RecordedRequest&) { return reply; }; };
  // Builds the normal answer for the request and replaces only its first node, leaving the other
  // 99 of the second chunk sound. One bad product is then enough to fail the whole lookup.
  auto first_node = [](Json node) {
    return [node](const RecordedRequest& r) {
      Json body = Json::parse(product_nodes_reply(r).body);
      body["data"]["nodes"][0] = node;
      return FakeReply::json(body);
    };
  };
  // The three replaced nodes carry an id, so they are products whose answer is incomplete, not
  // unknown ones. A missing count, a missing variant list and a negative count share one message,
  // which names the product.
  const std::vector<Case> cases = {
      {"throttled", fixed(throttled_reply()), "Shopify GraphQL error: Throttled"},
      {"not a gid", fixed(FakeReply::errors({"Invalid global id 'abc'"})),
       "Shopify GraphQL error: Invalid global id 'abc'"},
      {"unauthorised", fixed(FakeReply::json({{"errors", "[API] Invalid API key or access token"}}, 401)),
       "Invalid Admin API access token. Please check your token."},
      {"no node list", fixed(FakeReply::data(Json::object())), "the answer held no node list"},
      {"short node list", fixed(FakeReply::data({{"nodes", Json::array({nullptr})}})),
       "the answer held 1 entries for 100 ids"},
      {"a product without its count",
       first_node({{"id", "gid://shopify/Product/101"}, {"variants", {{"nodes", Json::array()}}}}),
       "the answer for gid://shopify/Product/101 held no variant count or variant list"},
      {"a product without its variants",
       first_node({{"id", "gid://shopify/Product/101"}, {"variantsCount", {{"count", 1}}}}),
       "the answer for gid://shopify/Product/101 held no variant count or variant list"},
      {"a negative count",
       first_node({{"id", "gid://shopify/Product/101"},
                   {"variantsCount", {{"count", -1}}},
                   {"variants", {{"nodes", Json::array()}}}}),
       "the answer for gid://shopify/Product/101 held no variant count or variant list"},
  };
  for (const auto& c : cases) {
    FakeAdmin fake;
    int n = 0;
    // The second of the three chunks gets the case's reply, and the count below shows the third is
    // not requested.
    fake.on("nodes", [&](const RecordedRequest& r) { return ++n == 2 ? c.reply(r) : product_nodes_reply(r); });
    auto mark = LogCapture::get().mark();
    auto r = run("resolve_product_variants", products_args(product_ids(250)));
    ASSERT_FALSE(r.ok) << c.label;
    // 250 ids are split into 100, 100 and 50, which makes the second chunk products 101 to 200.
    EXPECT_EQ(r.error().rfind("Could not look up the variants of products 101 to 200 (of 250): ", 0), 0u)
        << c.label << ": " << r.error();
    EXPECT_NE(r.error().find(c.cause), std::string::npos) << c.label << ": " << r.error();
    EXPECT_EQ(fake.graphql_requests().size(), 2u) << c.label << ": nothing is looked up after a failure";
    EXPECT_EQ(LogCapture::get().matching(mark, {"INFO", "product→variants resolve chunk failed"}).size(), 1u)
        << c.label;
  }
}
