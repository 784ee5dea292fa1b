// Handle and variant resolution through the fake Admin API: one entry per input, the search terms,
// the 250-id chunks, and failed lookups failing the command instead of passing for "not found".
#include <gtest/gtest.h>

#include "commands/product_resolution.hpp"
#include "lookups/lookup_support.hpp"

using namespace velmorada;
using namespace velmorada::testing;
using namespace velmorada::testing::lookups;

namespace {

const std::string kHandleText =
    "query ProductByHandle($q: String!) { products(first: 5, query: $q) { edges { node { id handle } } } }";
const std::string kVariantText =
    "query VariantProducts($ids: [ID!]!) { nodes(ids: $ids) { ... on ProductVariant { id product { id } } } }";

Json product_edge(const std::string& id, const Json& handle) { return {{"node", {{"id", id}, {"handle", handle}}}}; }

// The platform's search: products whose handle matches the term loosely (case, spaces), as the
// real search does, in the order given.
FakeReply search_reply(const std::vector<std::pair<std::string, std::string>>& products, const std::string& term) {
  Json edges = Json::array();
  std::string wanted = term.substr(std::string("handle:").size());
  auto fold = [](std::string s) {
    std::string out;
    for (char c : s)
      if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  for (const auto& [id, handle] : products)
    if (fold(handle).find(fold(wanted)) != std::string::npos) edges.push_back(product_edge(id, handle));
  return FakeReply::data({{"products", {{"edges", edges}}}});
}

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
  Json nodes = Json::array();
  for (const auto& id : r.variables["ids"]) {
    std::string s = id;
    auto n = std::stoul(s.substr(s.rfind('/') + 1));
    if (n % 100 == 99) nodes.push_back(nullptr);
    else nodes.push_back({{"id", s}, {"product", {{"id", "gid://shopify/Product/" + std::to_string(n / 10)}}}});
  }
  return FakeReply::data({{"nodes", nodes}});
}

}  // namespace

TEST(HandleSearchTerm, EscapesBackslashesThenQuotesAndLeavesTheValueUnquoted) {
  using commands::products::handle_search_term;
  EXPECT_EQ(handle_search_term("tee"), "handle:tee");
  EXPECT_EQ(handle_search_term(""), "handle:");
  EXPECT_EQ(handle_search_term(R"(a"b)"), R"(handle:a\"b)");
  EXPECT_EQ(handle_search_term(R"(a\b)"), R"(handle:a\\b)");
  EXPECT_EQ(handle_search_term(R"(\")"), R"(handle:\\\")");
  EXPECT_EQ(handle_search_term("café-ü"), "handle:café-ü");
}

TEST(ResolveProductHandles, OneEntryPerHandleWithExactMatchesOnly) {
  FakeAdmin fake;
  fake.on("products", [](const RecordedRequest& r) { return search_reply(kCatalogue, r.variables["q"]); });
  auto mark = LogCapture::get().mark();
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
  EXPECT_EQ(reqs[6].variables["q"], "handle:");
  EXPECT_EQ(reqs[7].variables["q"], R"(handle:we\"ird\\h)");
  EXPECT_EQ(LogCapture::get().matching(mark, {"resolved product handles", "resolved=3", "total=8"}).size(), 1u);
}

TEST(ResolveProductHandles, PassesOverNonMatchingAndMalformedEdges) {
  FakeAdmin fake;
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
  EXPECT_EQ(LogCapture::get().matching(mark, {"resolved product handles", "resolved=0", "total=0"}).size(), 1u);

  auto args = handles_args(Json::array());
  args["domain"] = "";
  EXPECT_EQ(run("resolve_product_handles", args).error(), "Store domain cannot be empty.");
}

TEST(ResolveProductHandles, AFailedLookupFailsTheCommandNamingTheHandle) {
  struct Case {
    const char* label;
    FakeReply reply;
    const char* cause;
  };
  const std::vector<Case> cases = {
      {"throttled", throttled_reply(), "Shopify GraphQL error: Throttled"},
      {"server error", FakeReply::text("busy", 503), "Shopify API error: HTTP 503"},
      {"graphql error", FakeReply::errors({"Internal error. Looks like something went wrong on our end."}),
       "Shopify GraphQL error: Internal error."},
      {"no product list", FakeReply::data({{"shop", nullptr}}), "the answer held no product list"},
  };
  for (const auto& c : cases) {
    FakeAdmin fake;
    int n = 0;
    fake.on("products", [&](const RecordedRequest& r) {
      // The second handle's lookup fails; the others would resolve.
      if (++n == 2) return c.reply;
      return search_reply(kCatalogue, r.variables["q"]);
    });
    auto mark = LogCapture::get().mark();
    auto r = run("resolve_product_handles", handles_args({"linen-shirt", "mug", "linen-shirt-blue"}));
    ASSERT_FALSE(r.ok) << c.label;
    EXPECT_EQ(r.error().rfind("Could not look up product handle \"mug\": ", 0), 0u) << c.label << ": " << r.error();
    EXPECT_NE(r.error().find(c.cause), std::string::npos) << c.label << ": " << r.error();
    EXPECT_EQ(fake.graphql_requests().size(), 2u) << c.label << ": nothing is looked up after a failure";
    EXPECT_EQ(LogCapture::get().matching(mark, {"INFO", "product handle resolve failed", "handle=\"mug\""}).size(), 1u)
        << c.label;
  }
}

TEST(ResolveVariantProducts, ChunksOf250InInputOrderPairedByPosition) {
  struct Case {
    std::size_t ids;
    std::vector<std::size_t> chunk_sizes;
  };
  for (const auto& c : std::vector<Case>{{1, {1}}, {250, {250}}, {251, {250, 1}}, {600, {250, 250, 100}}}) {
    FakeAdmin fake;
    fake.on("nodes", nodes_reply);
    auto ids = variant_ids(c.ids);
    auto mark = LogCapture::get().mark();
    auto r = run("resolve_variant_products", variants_args(ids));
    ASSERT_TRUE(r.ok) << c.ids << r.error();
    auto reqs = fake.graphql_requests();
    ASSERT_EQ(reqs.size(), c.chunk_sizes.size()) << c.ids;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < reqs.size(); ++i) {
      EXPECT_EQ(reqs[i].document, kVariantText);
      EXPECT_EQ(reqs[i].variables["ids"],
                Json(std::vector<std::string>(ids.begin() + offset, ids.begin() + offset + c.chunk_sizes[i])));
      offset += c.chunk_sizes[i];
    }
    Json rows = r.value();
    ASSERT_EQ(rows.size(), c.ids);
    std::size_t resolved = 0;
    for (std::size_t i = 0; i < c.ids; ++i) {
      std::size_t n = i + 1;
      EXPECT_EQ(rows[i]["variantId"], ids[i]);
      if (n % 100 == 99) {
        EXPECT_EQ(rows[i]["productId"], nullptr);
      } else {
        EXPECT_EQ(rows[i]["productId"], "gid://shopify/Product/" + std::to_string(n / 10));
        ++resolved;
      }
    }
    auto summary = "resolved=" + std::to_string(resolved) + " total=" + std::to_string(c.ids);
    EXPECT_EQ(LogCapture::get().matching(mark, {"resolved variant → product ids", summary}).size(), 1u) << c.ids;
  }
}

TEST(ResolveVariantProducts, NodesThatAreNotVariantsOrLackAProductGiveNull) {
  FakeAdmin fake;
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
    fake.on("nodes", [&](const RecordedRequest& r) { return ++n == 2 ? c.reply : nodes_reply(r); });
    auto mark = LogCapture::get().mark();
    auto r = run("resolve_variant_products", variants_args(variant_ids(600)));
    ASSERT_FALSE(r.ok) << c.label;
    EXPECT_EQ(r.error().rfind("Could not look up the products of variants 251 to 500 (of 600): ", 0), 0u)
        << c.label << ": " << r.error();
    EXPECT_NE(r.error().find(c.cause), std::string::npos) << c.label << ": " << r.error();
    EXPECT_EQ(fake.graphql_requests().size(), 2u) << c.label;
    EXPECT_EQ(LogCapture::get().matching(mark, {"INFO", "variant→product resolve chunk failed"}).size(), 1u) << c.label;
  }
}
