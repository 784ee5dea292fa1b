#pragma once
// The typed form of the answer to the product search query: the `data` member is read in one pass
// into this tree, mirroring the query's selection (pageInfo is selected but has no member, so it is
// skipped). The preview mapping reads it and keeps what the rows need.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/json_read.hpp"

namespace velmorada::commands::products {

struct MetafieldNode {
  std::string namespace_;  // JSON key "namespace"
  std::string key;
  std::string value;
  std::optional<std::string> type;
};
struct MetafieldEdge { MetafieldNode node; };
struct MetafieldConnection { std::vector<MetafieldEdge> edges; };

struct SelectedOption {
  std::optional<std::string> name;
  std::optional<std::string> value;
};

// Every member is optional so the narrow variant selection (compareAtPrice alone) reads into it too.
struct VariantNode {
  std::optional<std::string> id;
  std::optional<std::string> title;
  std::optional<std::string> sku;
  std::optional<std::string> barcode;
  std::optional<std::string> price;
  std::optional<std::string> compare_at_price;
  std::optional<std::int64_t> inventory_quantity;
  std::optional<std::int64_t> position;
  std::optional<bool> taxable;
  std::optional<std::vector<SelectedOption>> selected_options;
  std::optional<MetafieldConnection> metafields;
};
struct VariantEdge { VariantNode node; };
struct VariantConnection { std::vector<VariantEdge> edges; };

struct CategoryNode { std::optional<std::string> full_name; };

struct Money {
  std::string amount;  // the decimal text as sent
  std::string currency_code;
};
struct PriceRange { Money min_variant_price; };

struct ProductImage {
  std::string url;
  std::optional<std::string> alt_text;
};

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
  std::optional<std::string> published_at;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  std::optional<std::uint32_t> total_variants;
  std::optional<VariantConnection> variants;
  std::optional<MetafieldConnection> metafields;
};
struct ProductEdge { ProductNode node; };
struct ProductConnection { std::vector<ProductEdge> edges; };

struct SearchData { ProductConnection products; };

// Readers; a failure names the member or record ("missing field `handle`", "struct ProductNode").
const wire::RecordSpec<SearchData>& search_data_spec();
const wire::RecordSpec<ProductNode>& product_node_spec();
const wire::RecordSpec<VariantNode>& variant_node_spec();
const wire::RecordSpec<MetafieldNode>& metafield_node_spec();

}  // namespace velmorada::commands::products
