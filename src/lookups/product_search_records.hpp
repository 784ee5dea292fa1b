/*
 * Pairs each plain struct with a record_table overload that ties JSON keys to members; the
 * wire::Tag parameter tells the overloads apart by type. Reading starts at SearchData and descends
 * through connection and edge to the product, whose variants and metafields use the same two list
 * templates again. A std::optional member may be missing from the answer, while a plain one is
 * required and fails the read. A new field needs both a struct member and a table entry.
 */
#pragma once
// The typed form of the answer to the product search query: the `data` member is read in one pass
// into this tree (wire::read<SearchData>), mirroring the query's selection (pageInfo is selected but
// has no member, so it is skipped); a failure names the member or record ("missing field `handle`",
// "struct ProductNode"). The preview mapping reads it and keeps what the rows need.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/record.hpp"

namespace velmorada::lookups {

// A list as the platform pages it: {"edges": [{"node": ...}, ...]}. One pair of templates serves
// every node; each record is named after its node ("VariantNode" gives "VariantEdge" and
// "VariantConnection"), as reader messages name them.
template <class Node>
struct Edge {
  Node node;
};
template <class Node>
struct Connection {
  std::vector<Edge<Node>> edges;
};

// Joins the node's stem and a suffix at compile time. The characters live in an array because a
// string_view owns no storage. "VariantNode" has the stem "Variant", 7 characters; with
// "Connection", where N is 11 counting the closing zero, the array holds 7 + 11 - 1 = 17.
template <class Node, std::size_t N>
struct NodeListName {
  static constexpr std::string_view node = wire::table_of<Node>().name;
  // The next line cuts four characters without looking at them, so another ending would give a
  // wrong stem, and a name shorter than four would wrap the length around.
  static_assert(node.ends_with("Node"), "a listed record is named ...Node");
  static constexpr std::string_view stem = node.substr(0, node.size() - 4);
  std::array<char, stem.size() + N - 1> text{};
  constexpr explicit NodeListName(const char (&suffix)[N]) {
    std::copy(stem.begin(), stem.end(), text.begin());
    // The closing zero is left out, so the text is not a C string and has to be read through
    // view(), which carries the length.
    std::copy(suffix, suffix + N - 1, text.begin() + stem.size());
  }
  // Points into this object, which must outlive the view.
  constexpr std::string_view view() const { return {text.data(), text.size()}; }
};
// A constant with static storage, so the view given to the table stays valid for the whole run.
// The 5 is the length of "Edge" plus its closing zero; a suffix of another length would not
// compile.
template <class Node>
inline constexpr NodeListName<Node, 5> kEdgeName{"Edge"};
template <class Node>
inline constexpr NodeListName<Node, 11> kConnectionName{"Connection"};

// One template serves every edge type; the record's name comes from the node's own table, so a new
// list needs only a node struct and its table.
template <class Node>
constexpr auto record_table(wire::Tag<Edge<Node>>) {
  using R = Edge<Node>;
  return wire::table<R>(kEdgeName<Node>.view(), wire::field("node", &R::node));
}
template <class Node>
constexpr auto record_table(wire::Tag<Connection<Node>>) {
  using R = Connection<Node>;
  return wire::table<R>(kConnectionName<Node>.view(), wire::field("edges", &R::edges));
}

// The value arrives as text whatever its type. Without a type, build_metafield_map keeps it as a
// JSON string. The underscore in namespace_ is there because namespace is a C++ keyword.
struct MetafieldNode {
  std::string namespace_;  // JSON key "namespace"
  std::string key;
  std::string value;
  std::optional<std::string> type;
};
constexpr auto record_table(wire::Tag<MetafieldNode>) {
  using R = MetafieldNode;
  return wire::table<R>("MetafieldNode", wire::field("namespace", &R::namespace_), wire::field("key", &R::key),
                        wire::field("value", &R::value), wire::field("type", &R::type));
}
using MetafieldConnection = Connection<MetafieldNode>;

// The order in the list matters: the preview fills its option columns by position.
struct SelectedOption {
  std::optional<std::string> name;
  std::optional<std::string> value;
};
constexpr auto record_table(wire::Tag<SelectedOption>) {
  using R = SelectedOption;
  return wire::table<R>("SelectedOption", wire::field("name", &R::name), wire::field("value", &R::value));
}

// Every member is optional so the narrow variant selection (compareAtPrice alone) reads into it too.
struct VariantNode {
  std::optional<std::string> id;
  std::optional<std::string> title;
  std::optional<std::string> sku;
  std::optional<std::string> barcode;
  // Prices stay text, so "19.90" keeps its last zero and is never rounded through a double.
  std::optional<std::string> price;
  std::optional<std::string> compare_at_price;
  std::optional<std::int64_t> inventory_quantity;
  std::optional<std::int64_t> position;
  std::optional<bool> taxable;
  std::optional<std::vector<SelectedOption>> selected_options;
  std::optional<MetafieldConnection> metafields;
};
constexpr auto record_table(wire::Tag<VariantNode>) {
  using R = VariantNode;
  return wire::table<R>("VariantNode", wire::field("id", &R::id), wire::field("title", &R::title),
                        wire::field("sku", &R::sku), wire::field("barcode", &R::barcode),
                        wire::field("price", &R::price), wire::field("compareAtPrice", &R::compare_at_price),
                        wire::field("inventoryQuantity", &R::inventory_quantity), wire::field("position", &R::position),
                        wire::field("taxable", &R::taxable), wire::field("selectedOptions", &R::selected_options),
                        wire::field("metafields", &R::metafields));
}
using VariantConnection = Connection<VariantNode>;

struct CategoryNode {
  std::optional<std::string> full_name;
};
constexpr auto record_table(wire::Tag<CategoryNode>) {
  using R = CategoryNode;
  return wire::table<R>("CategoryNode", wire::field("fullName", &R::full_name));
}

// Both members are required: an amount without a currency fails the read instead of giving a price
// of unknown currency.
struct Money {
  std::string amount;  // the decimal text as sent
  std::string currency_code;
};
constexpr auto record_table(wire::Tag<Money>) {
  using R = Money;
  return wire::table<R>("Money", wire::field("amount", &R::amount), wire::field("currencyCode", &R::currency_code));
}
// The preview uses this lowest variant price as the product's own price.
struct PriceRange {
  Money min_variant_price;
};
constexpr auto record_table(wire::Tag<PriceRange>) {
  using R = PriceRange;
  return wire::table<R>("PriceRange", wire::field("minVariantPrice", &R::min_variant_price));
}

// The image as a whole may be missing, but one that is present must have its url.
struct ProductImage {
  std::string url;
  std::optional<std::string> alt_text;
};
constexpr auto record_table(wire::Tag<ProductImage>) {
  using R = ProductImage;
  return wire::table<R>("ProductImage", wire::field("url", &R::url), wire::field("altText", &R::alt_text));
}

// Only id, title and handle must be present. The other members may be missing, so code that uses
// them has to test first.
struct ProductNode {
  std::string id;
  std::string title;
  std::string handle;
  std::optional<std::string> vendor;
  std::optional<std::string> product_type;
  std::optional<std::string> status;
  std::optional<std::int64_t> total_inventory;
  std::optional<ProductImage> featured_image;
  std::optional<PriceRange> price_range_v2;
  std::optional<std::string> description;
  // Optional around the vector keeps missing tags apart from an empty list.
  std::optional<std::vector<std::string>> tags;
  std::optional<CategoryNode> category;
  std::optional<std::string> published_at;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  std::optional<std::uint32_t> total_variants;
  // An edge here does not promise a full variant: under the narrow selection only compare_at_price
  // is set.
  std::optional<VariantConnection> variants;
  std::optional<MetafieldConnection> metafields;
};
// The keys are the answer's camelCase names and must match it exactly; the member may be spelled
// differently, as "priceRangeV2" fills price_range_v2.
constexpr auto record_table(wire::Tag<ProductNode>) {
  using R = ProductNode;
  return wire::table<R>(
      "ProductNode", wire::field("id", &R::id), wire::field("title", &R::title), wire::field("handle", &R::handle),
      wire::field("vendor", &R::vendor), wire::field("productType", &R::product_type),
      wire::field("status", &R::status), wire::field("totalInventory", &R::total_inventory),
      wire::field("featuredImage", &R::featured_image), wire::field("priceRangeV2", &R::price_range_v2),
      wire::field("description", &R::description), wire::field("tags", &R::tags), wire::field("category", &R::category),
      wire::field("publishedAt", &R::published_at), wire::field("createdAt", &R::created_at),
      wire::field("updatedAt", &R::updated_at), wire::field("totalVariants", &R::total_variants),
      wire::field("variants", &R::variants), wire::field("metafields", &R::metafields));
}
using ProductConnection = Connection<ProductNode>;

// The root of the tree: without products the whole read fails.
struct SearchData {
  ProductConnection products;
};
constexpr auto record_table(wire::Tag<SearchData>) {
  using R = SearchData;
  return wire::table<R>("SearchData", wire::field("products", &R::products));
}

}  // namespace velmorada::lookups
