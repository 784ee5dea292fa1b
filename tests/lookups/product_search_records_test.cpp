// Reading the search answer into its records: what reads, what fails the whole answer, and the
// message that names the offending member or record.
#include <gtest/gtest.h>

#include "lookups/product_search_records.hpp"

using namespace velmorada;
using namespace velmorada::lookups;

namespace {

// Parsing the text and reading it into records can both fail, and both report through the same
// result. The tests can thus check a message without knowing which step raised it.
wire::R<SearchData> read_data(std::string_view text) {
  auto v = wire::parse(text);
  if (!v) return std::unexpected(v.error());
  return wire::read<SearchData>(*v);
}

// A data object with one product node.
std::string one_node(std::string_view node) {
  // The node is pasted in as raw text, so it can be null, an array or an object with a repeated
  // key, which a built JSON object would not keep.
  return std::string(R"({"products":{"edges":[{"node":)") + std::string(node) + "}]}}";
}

// A node's id, title and handle without the surrounding braces, so that `node_with` can append
// further members.
constexpr const char* kMinimal = R"("id":"gid://shopify/Product/1","title":"Tee","handle":"tee")";

std::string node_with(std::string_view extra) {
  // The comma is added only when something follows, since JSON allows no trailing comma.
  return "{" + std::string(kMinimal) + (extra.empty() ? "" : ",") + std::string(extra) + "}";
}

}  // namespace

TEST(SearchRecords, WhatFailsTheWholeAnswer) {
  struct Case {
    const char* label;
    std::string data;
    const char* message;
  };
  // One bad member anywhere fails the whole answer, even a null inside a tag list. When several
  // are missing, the first in declaration order is named: `{"id":"x"}` lacks title and handle and
  // reports title. For the variant count, -1 and 4294967296 (2^32) are invalid values, while 3.0
  // is an invalid type although it is a whole number. A node may also be written as an array, but
  // then needs exactly 18 elements.
  const std::vector<Case> cases = {
      {"node without handle", one_node(R"({"id":"gid://shopify/Product/1","title":"Tee"})"), "missing field `handle`"},
      {"first missing member in declaration order", one_node(R"({"id":"x"})"), "missing field `title`"},
      {"null title", one_node(R"({"id":"x","title":null,"handle":"h"})"), "expected a string"},
      {"repeated title", one_node(R"({"id":"x","title":"a","title":"b","handle":"h"})"), "duplicate field `title`"},
      {"repeated null optional", one_node(node_with(R"("vendor":null,"vendor":"v")")), "duplicate field `vendor`"},
      {"title spelled with a capital", one_node(R"({"id":"x","Title":"a","handle":"h"})"), "missing field `title`"},
      {"null node", R"({"products":{"edges":[{"node":null}]}})", "expected struct ProductNode"},
      {"image without url", one_node(node_with(R"("featuredImage":{"altText":"a"})")), "missing field `url`"},
      {"price range without min price", one_node(node_with(R"("priceRangeV2":{"minVariantPrice":null})")),
       "expected struct Money"},
      {"money without currency", one_node(node_with(R"("priceRangeV2":{"minVariantPrice":{"amount":"1.00"}})")),
       "missing field `currencyCode`"},
      {"variants without edges", one_node(node_with(R"("variants":{})")), "missing field `edges`"},
      {"metafield value null",
       one_node(node_with(R"("metafields":{"edges":[{"node":{"namespace":"c","key":"k","value":null}}]})")),
       "expected a string"},
      {"negative variant count", one_node(node_with(R"("totalVariants":-1)")), "invalid value"},
      {"variant count beyond 32 bits", one_node(node_with(R"("totalVariants":4294967296)")), "invalid value"},
      {"variant count with fraction", one_node(node_with(R"("totalVariants":3.0)")), "invalid type"},
      {"tag list with null", one_node(node_with(R"("tags":["a",null])")), "invalid type"},
      {"inventory as text", one_node(node_with(R"("totalInventory":"5")")), "invalid type"},
      {"taxable as text", one_node(node_with(R"("variants":{"edges":[{"node":{"taxable":"yes"}}]})")), "invalid type"},
      {"array form one short",
       one_node(R"(["a","b","c",null,null,null,null,null,null,null,null,null,null,null,null,null,null])"),
       "expected struct ProductNode with 18 elements"},
      {"array form one too many",
       one_node(R"(["a","b","c",null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null])"),
       "invalid length 19"},
      {"products missing", R"({})", "missing field `products`"},
      // The list records are named after their node.
      {"null product edge", R"({"products":{"edges":[null]}})", "expected struct ProductEdge"},
      {"products as a list", R"({"products":[]})", "expected struct ProductConnection"},
      {"variants as text", one_node(node_with(R"("variants":"none")")), "expected struct VariantConnection"},
      {"null metafield edge", one_node(node_with(R"("metafields":{"edges":[null]})")), "expected struct MetafieldEdge"},
  };
  for (const auto& c : cases) {
    auto r = read_data(c.data);
    ASSERT_FALSE(r) << c.label;
    // Searched for within the text, so the message may have more around it.
    EXPECT_NE(r.error().text.find(c.message), std::string::npos) << c.label << ": " << r.error().text;
  }
}

TEST(SearchRecords, OptionalMembersAndSkippedKeys) {
  // Every optional member here is null, empty, at a limit or absent, and unknown keys are skipped
  // however deeply their values nest. `pageInfo` is one of those inside a node.
  auto r = read_data(one_node(node_with(
      R"("featuredImage":null,"priceRangeV2":null,"category":{},"tags":[],"totalInventory":-5,"totalVariants":4294967295,)"
      R"("pageInfo":{"deep":[{"x":[1,2,{"y":null}]}]},"unknownKey":[[[]]],)"
      R"("variants":{"edges":[{"node":{"compareAtPrice":"9.99"}}]},)"
      R"("metafields":{"edges":[{"node":{"namespace":"c","key":"k","value":"v","type":null}}]})")));
  ASSERT_TRUE(r) << r.error().text;
  const auto& n = r->products.edges.at(0).node;
  EXPECT_FALSE(n.featured_image);
  EXPECT_FALSE(n.price_range_v2);
  // An empty object is a category that is present but has no name, unlike the null image and price
  // range above, which read as absent. The empty tag list below is likewise present.
  ASSERT_TRUE(n.category);
  EXPECT_FALSE(n.category->full_name);
  ASSERT_TRUE(n.tags);
  EXPECT_TRUE(n.tags->empty());
  // Inventory may be negative, unlike the variant count, which is tested at the largest value 32
  // unsigned bits hold.
  EXPECT_EQ(n.total_inventory, -5);
  EXPECT_EQ(n.total_variants, 4294967295u);
  const auto& v = n.variants->edges.at(0).node;
  EXPECT_EQ(v.compare_at_price, "9.99");
  // A variant with nothing but a compare-at price still reads, so its id, options and metafields
  // may be left out.
  EXPECT_FALSE(v.id);
  EXPECT_FALSE(v.selected_options);
  EXPECT_FALSE(v.metafields);
  // The type is optional and may be null, whereas a null metafield value fails the answer.
  EXPECT_FALSE(n.metafields->edges.at(0).node.type);
}

TEST(SearchRecords, EmptyEdgesAndTheArrayForm) {
  // No edges is a valid answer even when the page information claims that more follow.
  auto empty = read_data(R"({"products":{"edges":[],"pageInfo":{"hasNextPage":true}}})");
  ASSERT_TRUE(empty) << empty.error().text;
  EXPECT_TRUE(empty->products.edges.empty());

  // In the array form the members go by position, beginning with id, title and handle. The
  // optional ones cannot be left out, so null fills their places and reads as absent.
  auto arr = read_data(
      one_node(R"(["a","b","c",null,null,null,null,null,null,null,null,null,null,null,null,null,null,null])"));
  ASSERT_TRUE(arr) << arr.error().text;
  const auto& n = arr->products.edges.at(0).node;
  EXPECT_EQ(n.id, "a");
  EXPECT_EQ(n.title, "b");
  EXPECT_EQ(n.handle, "c");
  EXPECT_FALSE(n.vendor);
  EXPECT_FALSE(n.metafields);
}
