/*
 * Builds the reading rules for the product search answer: one RecordSpec per record, pairing JSON
 * keys with struct members and with the function that reads the value. Specs nest through reader()
 * and list_of, so the read runs from search_data_spec through connections, edges and nodes down to
 * single strings and numbers. Each spec is a function-local static built on the first call of its
 * function, and building an outer spec first builds the specs inside it. Start-up order therefore
 * does not matter, but the specs must not refer to each other in a cycle.
 */
#include "commands/product_search_records.hpp"

namespace velmorada::commands::products {
namespace {

// A list whose every element reads with `spec` (a null element fails the read).
template <class T>
auto list_of(const wire::RecordSpec<T>& spec) {
  // The lambda keeps a reference to the spec, not a copy, so the spec must outlive the reader made
  // here. The callers below pass function-local statics, which last until the program ends; a
  // temporary spec would leave a dangling reference.
  return [&spec](const Json& v) { return wire::read_list(v, spec.reader()); };
}

const wire::RecordSpec<MetafieldEdge>& metafield_edge_spec() {
  static const auto spec = wire::RecordSpec<MetafieldEdge>("MetafieldEdge")
                               .required("node", &MetafieldEdge::node, metafield_node_spec().reader());
  return spec;
}

// Used for the metafields of variants and of products alike, so a change here alters both. The
// connection itself is optional in those nodes, but once present it must have its edges.
const wire::RecordSpec<MetafieldConnection>& metafield_connection_spec() {
  static const auto spec = wire::RecordSpec<MetafieldConnection>("MetafieldConnection")
                               .required("edges", &MetafieldConnection::edges, list_of(metafield_edge_spec()));
  return spec;
}

// An option lacking its name or value still reads, with that member left empty, and does not fail
// the variant and product around it.
const wire::RecordSpec<SelectedOption>& selected_option_spec() {
  static const auto spec = wire::RecordSpec<SelectedOption>("SelectedOption")
                               .optional("name", &SelectedOption::name, wire::read_string)
                               .optional("value", &SelectedOption::value, wire::read_string);
  return spec;
}

// The node is required although its own members are all optional: an edge whose node holds only
// compareAtPrice reads, an edge with no node fails.
const wire::RecordSpec<VariantEdge>& variant_edge_spec() {
  static const auto spec =
      wire::RecordSpec<VariantEdge>("VariantEdge").required("node", &VariantEdge::node, variant_node_spec().reader());
  return spec;
}

const wire::RecordSpec<VariantConnection>& variant_connection_spec() {
  static const auto spec = wire::RecordSpec<VariantConnection>("VariantConnection")
                               .required("edges", &VariantConnection::edges, list_of(variant_edge_spec()));
  return spec;
}

// Absence is allowed at two levels: product_node_spec lets the whole category be missing, and this
// spec lets a present category lack its fullName.
const wire::RecordSpec<CategoryNode>& category_node_spec() {
  static const auto spec =
      wire::RecordSpec<CategoryNode>("CategoryNode").optional("fullName", &CategoryNode::full_name, wire::read_string);
  return spec;
}

// Both members are required, so an amount is not accepted without its currency. Reading the amount
// as a string keeps "19.90" exactly as sent, with no floating-point rounding.
const wire::RecordSpec<Money>& money_spec() {
  static const auto spec = wire::RecordSpec<Money>("Money")
                               .required("amount", &Money::amount, wire::read_string)
                               .required("currencyCode", &Money::currency_code, wire::read_string);
  return spec;
}

// priceRangeV2 may be absent as a whole, but an empty object in its place fails the read, because
// minVariantPrice is required inside it.
const wire::RecordSpec<PriceRange>& price_range_spec() {
  static const auto spec = wire::RecordSpec<PriceRange>("PriceRange")
                               .required("minVariantPrice", &PriceRange::min_variant_price, money_spec().reader());
  return spec;
}

const wire::RecordSpec<ProductImage>& product_image_spec() {
  static const auto spec = wire::RecordSpec<ProductImage>("ProductImage")
                               .required("url", &ProductImage::url, wire::read_string)
                               .optional("altText", &ProductImage::alt_text, wire::read_string);
  return spec;
}

const wire::RecordSpec<ProductEdge>& product_edge_spec() {
  static const auto spec =
      wire::RecordSpec<ProductEdge>("ProductEdge").required("node", &ProductEdge::node, product_node_spec().reader());
  return spec;
}

// Bad products are not skipped: if one node of 50 lacks its handle, the whole list fails and the
// other 49 are not returned.
const wire::RecordSpec<ProductConnection>& product_connection_spec() {
  static const auto spec = wire::RecordSpec<ProductConnection>("ProductConnection")
                               .required("edges", &ProductConnection::edges, list_of(product_edge_spec()));
  return spec;
}

}  // namespace

const wire::RecordSpec<MetafieldNode>& metafield_node_spec() {
  static const auto spec = wire::RecordSpec<MetafieldNode>("MetafieldNode")
                               .required("namespace", &MetafieldNode::namespace_, wire::read_string)
                               .required("key", &MetafieldNode::key, wire::read_string)
                               .required("value", &MetafieldNode::value, wire::read_string)
                               .optional("type", &MetafieldNode::type, wire::read_string);
  return spec;
}

const wire::RecordSpec<VariantNode>& variant_node_spec() {
  static const auto spec =
      wire::RecordSpec<VariantNode>("VariantNode")
          .optional("id", &VariantNode::id, wire::read_string)
          .optional("title", &VariantNode::title, wire::read_string)
          .optional("sku", &VariantNode::sku, wire::read_string)
          .optional("barcode", &VariantNode::barcode, wire::read_string)
          .optional("price", &VariantNode::price, wire::read_string)
          .optional("compareAtPrice", &VariantNode::compare_at_price, wire::read_string)
          .optional("inventoryQuantity", &VariantNode::inventory_quantity, wire::read_i64)
          .optional("position", &VariantNode::position, wire::read_i64)
          .optional("taxable", &VariantNode::taxable, wire::read_bool)
          .optional("selectedOptions", &VariantNode::selected_options, list_of(selected_option_spec()))
          .optional("metafields", &VariantNode::metafields, metafield_connection_spec().reader());
  return spec;
}

// Keys must match the query's selection exactly. A misspelt key on an optional member would leave
// it empty without an error, while one on id, title or handle would fail every product.
// totalInventory is signed because overselling can take stock below zero; totalVariants is a count
// and reads as unsigned.
const wire::RecordSpec<ProductNode>& product_node_spec() {
  static const auto spec =
      wire::RecordSpec<ProductNode>("ProductNode")
          .required("id", &ProductNode::id, wire::read_string)
          .required("title", &ProductNode::title, wire::read_string)
          .required("handle", &ProductNode::handle, wire::read_string)
          .optional("vendor", &ProductNode::vendor, wire::read_string)
          .optional("productType", &ProductNode::product_type, wire::read_string)
          .optional("status", &ProductNode::status, wire::read_string)
          .optional("totalInventory", &ProductNode::total_inventory, wire::read_i64)
          .optional("featuredImage", &ProductNode::featured_image, product_image_spec().reader())
          .optional("priceRangeV2", &ProductNode::price_range_v2, price_range_spec().reader())
          .optional("description", &ProductNode::description, wire::read_string)
          .optional("tags", &ProductNode::tags, wire::read_string_list)
          .optional("category", &ProductNode::category, category_node_spec().reader())
          .optional("publishedAt", &ProductNode::published_at, wire::read_string)
          .optional("createdAt", &ProductNode::created_at, wire::read_string)
          .optional("updatedAt", &ProductNode::updated_at, wire::read_string)
          .optional("totalVariants", &ProductNode::total_variants, wire::read_u32)
          .optional("variants", &ProductNode::variants, variant_connection_spec().reader())
          .optional("metafields", &ProductNode::metafields, metafield_connection_spec().reader());
  return spec;
}

// Root of the tree. An answer without products fails here instead of passing for a search that
// found nothing.
const wire::RecordSpec<SearchData>& search_data_spec() {
  static const auto spec = wire::RecordSpec<SearchData>("SearchData")
                               .required("products", &SearchData::products, product_connection_spec().reader());
  return spec;
}

}  // namespace velmorada::commands::products
