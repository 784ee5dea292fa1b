#include "commands/product_search_records.hpp"

namespace velmorada::commands::products {
namespace {

// A list whose every element reads with `spec` (a null element fails the read).
template <class T>
auto list_of(const jr::RecordSpec<T>& spec) {
  return [&spec](const Json& v) { return jr::read_list(v, spec.reader()); };
}

const jr::RecordSpec<MetafieldEdge>& metafield_edge_spec() {
  static const auto spec = jr::RecordSpec<MetafieldEdge>("MetafieldEdge")
                               .required("node", &MetafieldEdge::node, metafield_node_spec().reader());
  return spec;
}

const jr::RecordSpec<MetafieldConnection>& metafield_connection_spec() {
  static const auto spec = jr::RecordSpec<MetafieldConnection>("MetafieldConnection")
                               .required("edges", &MetafieldConnection::edges, list_of(metafield_edge_spec()));
  return spec;
}

const jr::RecordSpec<SelectedOption>& selected_option_spec() {
  static const auto spec = jr::RecordSpec<SelectedOption>("SelectedOption")
                               .optional("name", &SelectedOption::name, jr::read_string)
                               .optional("value", &SelectedOption::value, jr::read_string);
  return spec;
}

const jr::RecordSpec<VariantEdge>& variant_edge_spec() {
  static const auto spec =
      jr::RecordSpec<VariantEdge>("VariantEdge").required("node", &VariantEdge::node, variant_node_spec().reader());
  return spec;
}

const jr::RecordSpec<VariantConnection>& variant_connection_spec() {
  static const auto spec = jr::RecordSpec<VariantConnection>("VariantConnection")
                               .required("edges", &VariantConnection::edges, list_of(variant_edge_spec()));
  return spec;
}

const jr::RecordSpec<CategoryNode>& category_node_spec() {
  static const auto spec =
      jr::RecordSpec<CategoryNode>("CategoryNode").optional("fullName", &CategoryNode::full_name, jr::read_string);
  return spec;
}

const jr::RecordSpec<Money>& money_spec() {
  static const auto spec = jr::RecordSpec<Money>("Money")
                               .required("amount", &Money::amount, jr::read_string)
                               .required("currencyCode", &Money::currency_code, jr::read_string);
  return spec;
}

const jr::RecordSpec<PriceRange>& price_range_spec() {
  static const auto spec = jr::RecordSpec<PriceRange>("PriceRange")
                               .required("minVariantPrice", &PriceRange::min_variant_price, money_spec().reader());
  return spec;
}

const jr::RecordSpec<ProductImage>& product_image_spec() {
  static const auto spec = jr::RecordSpec<ProductImage>("ProductImage")
                               .required("url", &ProductImage::url, jr::read_string)
                               .optional("altText", &ProductImage::alt_text, jr::read_string);
  return spec;
}

const jr::RecordSpec<ProductEdge>& product_edge_spec() {
  static const auto spec =
      jr::RecordSpec<ProductEdge>("ProductEdge").required("node", &ProductEdge::node, product_node_spec().reader());
  return spec;
}

const jr::RecordSpec<ProductConnection>& product_connection_spec() {
  static const auto spec = jr::RecordSpec<ProductConnection>("ProductConnection")
                               .required("edges", &ProductConnection::edges, list_of(product_edge_spec()));
  return spec;
}

}  // namespace

const jr::RecordSpec<MetafieldNode>& metafield_node_spec() {
  static const auto spec = jr::RecordSpec<MetafieldNode>("MetafieldNode")
                               .required("namespace", &MetafieldNode::namespace_, jr::read_string)
                               .required("key", &MetafieldNode::key, jr::read_string)
                               .required("value", &MetafieldNode::value, jr::read_string)
                               .optional("type", &MetafieldNode::type, jr::read_string);
  return spec;
}

const jr::RecordSpec<VariantNode>& variant_node_spec() {
  static const auto spec =
      jr::RecordSpec<VariantNode>("VariantNode")
          .optional("id", &VariantNode::id, jr::read_string)
          .optional("title", &VariantNode::title, jr::read_string)
          .optional("sku", &VariantNode::sku, jr::read_string)
          .optional("barcode", &VariantNode::barcode, jr::read_string)
          .optional("price", &VariantNode::price, jr::read_string)
          .optional("compareAtPrice", &VariantNode::compare_at_price, jr::read_string)
          .optional("inventoryQuantity", &VariantNode::inventory_quantity, jr::read_i64)
          .optional("position", &VariantNode::position, jr::read_i64)
          .optional("taxable", &VariantNode::taxable, jr::read_bool)
          .optional("selectedOptions", &VariantNode::selected_options, list_of(selected_option_spec()))
          .optional("metafields", &VariantNode::metafields, metafield_connection_spec().reader());
  return spec;
}

const jr::RecordSpec<ProductNode>& product_node_spec() {
  static const auto spec =
      jr::RecordSpec<ProductNode>("ProductNode")
          .required("id", &ProductNode::id, jr::read_string)
          .required("title", &ProductNode::title, jr::read_string)
          .required("handle", &ProductNode::handle, jr::read_string)
          .optional("vendor", &ProductNode::vendor, jr::read_string)
          .optional("productType", &ProductNode::product_type, jr::read_string)
          .optional("status", &ProductNode::status, jr::read_string)
          .optional("totalInventory", &ProductNode::total_inventory, jr::read_i64)
          .optional("featuredImage", &ProductNode::featured_image, product_image_spec().reader())
          .optional("priceRangeV2", &ProductNode::price_range_v2, price_range_spec().reader())
          .optional("description", &ProductNode::description, jr::read_string)
          .optional("tags", &ProductNode::tags, jr::read_string_list)
          .optional("category", &ProductNode::category, category_node_spec().reader())
          .optional("publishedAt", &ProductNode::published_at, jr::read_string)
          .optional("createdAt", &ProductNode::created_at, jr::read_string)
          .optional("updatedAt", &ProductNode::updated_at, jr::read_string)
          .optional("totalVariants", &ProductNode::total_variants, jr::read_u32)
          .optional("variants", &ProductNode::variants, variant_connection_spec().reader())
          .optional("metafields", &ProductNode::metafields, metafield_connection_spec().reader());
  return spec;
}

const jr::RecordSpec<SearchData>& search_data_spec() {
  static const auto spec = jr::RecordSpec<SearchData>("SearchData")
                               .required("products", &SearchData::products, product_connection_spec().reader());
  return spec;
}

}  // namespace velmorada::commands::products
