#include "import_plan/arg_readers.hpp"

#include "wire/json_parser.hpp"

namespace velmorada::import_plan {

wire::R<Rows> read_row_views(const Json& v) {
  auto cell = [](const Json& c) -> wire::R<std::string_view> {
    if (!c.is_string()) return wire::refuse(wire::invalid_type(c, "a string"));
    return std::string_view(c.get_ref<const std::string&>());
  };
  return wire::read_list(v, [&](const Json& row) { return wire::read_list(row, cell); });
}

wire::R<RowTable> ReadRowTable::operator()(std::string_view text) const {
  RowTable table;
  wire::JsonParser parser;
  if (parser.string_table(text, table.unescaped, table.rows)) return table;
  // Not a list of lists of texts: the tree reader says what is wrong, as for any other argument.
  auto v = wire::parse(text);
  if (!v) return std::unexpected(v.error());
  table.parsed = std::make_unique<Json>(std::move(*v));
  auto rows = read_row_views(*table.parsed);
  if (!rows) return std::unexpected(rows.error());
  table.rows = std::move(*rows);
  return table;
}

wire::R<RowTable> ReadRowTable::operator()(const Json& v) const {
  auto rows = read_row_views(v);
  if (!rows) return std::unexpected(rows.error());
  RowTable table;
  table.rows = std::move(*rows);
  return table;
}

wire::R<std::vector<records::MetafieldDefinition>> read_definitions(const Json& v) {
  return wire::read_list(v, wire::reader<records::MetafieldDefinition>());
}
wire::R<std::vector<import_plan::MetaobjectLabelRow>> read_label_rows(const Json& v) {
  return wire::read_list(v, wire::reader<MetaobjectLabelRow>());
}
wire::R<std::vector<records::CategoryResolution>> read_categories(const Json& v) {
  return wire::read_list(v, wire::reader<records::CategoryResolution>());
}
wire::R<std::vector<records::VariantProduct>> read_variant_products(const Json& v) {
  return wire::read_list(v, wire::reader<records::VariantProduct>());
}
wire::R<std::vector<records::ProductVariants>> read_product_variants(const Json& v) {
  return wire::read_list(v, wire::reader<records::ProductVariants>());
}
wire::R<std::vector<records::HandleResolution>> read_handles(const Json& v) {
  return wire::read_list(v, wire::reader<records::HandleResolution>());
}

wire::R<std::vector<ProductMedia>> read_product_media(const Json& v) {
  return wire::read_list(v, wire::reader<ProductMedia>());
}

wire::R<std::vector<StoreMembers>> read_store_members(const Json& v) {
  return wire::read_list(v, wire::reader<StoreMembers>());
}

wire::R<std::vector<FilledColumns>> read_filled_columns(const Json& v) {
  return wire::read_list(v, wire::reader<FilledColumns>());
}

}  // namespace velmorada::import_plan
