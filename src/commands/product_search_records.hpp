/*
 * Each record is a plain struct followed by a record_table overload that pairs its JSON keys with
 * pointers to its members. The wire::Tag parameter carries only the record's type, which is how
 * overload resolution picks the right table. The structs run from leaf to root because a member
 * held by value, or in a std::optional, needs a complete type. A table does not mark fields as
 * required or optional: that difference shows only in the member's type, plain or std::optional.
 */
#pragma once
// The typed form of the answer to the product search query: the `data` member is read in one pass
// into this tree (wire::read<SearchData>), mirroring the query's selection (pageInfo is selected but
// has no member, so it is skipped); a failure names the member or record ("missing field `handle`",
// "struct ProductNode"). The preview mapping reads it and keeps what the rows need.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/record.hpp"

namespace velmorada::commands::products {

// Used for product and variant metafields alike. The trailing underscore in namespace_ is needed
// because the bare word is a C++ keyword, so the table maps the two names explicitly.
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
struct MetafieldEdge {
  MetafieldNode node;
};
constexpr auto record_table(wire::Tag<MetafieldEdge>) {
  using R = MetafieldEdge;
  return wire::table<R>("MetafieldEdge", wire::field("node", &R::node));
}
// The vector is not optional: a metafields object that is present must carry edges. Whether
// metafields were sent at all is told by the std::optional around this struct in VariantNode and
// ProductNode.
struct MetafieldConnection {
  std::vector<MetafieldEdge> edges;
};
constexpr auto record_table(wire::Tag<MetafieldConnection>) {
  using R = MetafieldConnection;
  return wire::table<R>("MetafieldConnection", wire::field("edges", &R::edges));
}

// One choice that defines a variant, such as name "Size" with value "M".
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
  // Prices stay decimal text, like Money::amount, but carry no currency of their own.
  std::optional<std::string> price;
  std::optional<std::string> compare_at_price;
  // Signed, since a variant sold beyond its stock has a negative quantity.
  std::optional<std::int64_t> inventory_quantity;
  std::optional<std::int64_t> position;
  std::optional<bool> taxable;
  std::optional<std::vector<SelectedOption>> selected_options;
  // Empty unless the query asked for variant metafields, so an empty value does not prove that the
  // variant has none.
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
struct VariantEdge {
  VariantNode node;
};
constexpr auto record_table(wire::Tag<VariantEdge>) {
  using R = VariantEdge;
  return wire::table<R>("VariantEdge", wire::field("node", &R::node));
}
// Holds at most one edge under the narrow selection and at most 50 under the full one, so its size
// is not the product's variant count.
struct VariantConnection {
  std::vector<VariantEdge> edges;
};
constexpr auto record_table(wire::Tag<VariantConnection>) {
  using R = VariantConnection;
  return wire::table<R>("VariantConnection", wire::field("edges", &R::edges));
}

struct CategoryNode {
  std::optional<std::string> full_name;
};
constexpr auto record_table(wire::Tag<CategoryNode>) {
  using R = CategoryNode;
  return wire::table<R>("CategoryNode", wire::field("fullName", &R::full_name));
}

struct Money {
  std::string amount;  // the decimal text as sent
  std::string currency_code;
};
constexpr auto record_table(wire::Tag<Money>) {
  using R = Money;
  return wire::table<R>("Money", wire::field("amount", &R::amount), wire::field("currencyCode", &R::currency_code));
}
// Carries the lowest variant price only; the query does not select the highest.
struct PriceRange {
  Money min_variant_price;
};
constexpr auto record_table(wire::Tag<PriceRange>) {
  using R = PriceRange;
  return wire::table<R>("PriceRange", wire::field("minVariantPrice", &R::min_variant_price));
}

struct ProductImage {
  std::string url;
  std::optional<std::string> alt_text;
};
constexpr auto record_table(wire::Tag<ProductImage>) {
  using R = ProductImage;
  return wire::table<R>("ProductImage", wire::field("url", &R::url), wire::field("altText", &R::alt_text));
}

// The three plain strings are what a product cannot be read without. In the optional members an
// empty value means that nothing was sent, which differs from a value that is present but blank,
// such as an empty tags list.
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
  std::optional<std::vector<std::string>> tags;
  std::optional<CategoryNode> category;
  // The three timestamps are kept as text and are not parsed here. This one is empty for a product
  // that is not published.
  std::optional<std::string> published_at;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  // The product's full count, which can exceed the edges in variants: a product with 80 variants
  // still brings at most 50 of them.
  std::optional<std::uint32_t> total_variants;
  std::optional<VariantConnection> variants;
  std::optional<MetafieldConnection> metafields;
};
// The camelCase keys follow the query text and the snake_case members follow this code, so nothing
// derives one from the other. A newly selected field needs both a member and an entry here,
// otherwise it is skipped.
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
struct ProductEdge {
  ProductNode node;
};
constexpr auto record_table(wire::Tag<ProductEdge>) {
  using R = ProductEdge;
  return wire::table<R>("ProductEdge", wire::field("node", &R::node));
}
// Edges keep the order in which the store sent them, and the rows built from them follow it.
struct ProductConnection {
  std::vector<ProductEdge> edges;
};
constexpr auto record_table(wire::Tag<ProductConnection>) {
  using R = ProductConnection;
  return wire::table<R>("ProductConnection", wire::field("edges", &R::edges));
}

// Matches the content of the answer's data member, not the whole response body.
struct SearchData {
  ProductConnection products;
};
constexpr auto record_table(wire::Tag<SearchData>) {
  using R = SearchData;
  return wire::table<R>("SearchData", wire::field("products", &R::products));
}

}  // namespace velmorada::commands::products
