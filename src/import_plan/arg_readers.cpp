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

namespace {

// The entries of a well-formed lookup: a list of objects each with exactly the members "ownerId"
// (a text) and "columns" (a list of texts). False at anything else, which the record reader then
// reads or refuses as it would any argument. The parsed value, kept in the table's arena, is what
// the views point into (with `text`).
bool filled_entries(std::string_view text, FilledTable& table) {
  wire::JsonParser parser;
  auto v = parser.parse(text, table.arena);
  if (!v || !(*v)->is_array()) return false;
  table.entries.reserve((*v)->size);
  for (const auto& e : (*v)->array()) {
    if (!e.is_object() || e.size != 2) return false;
    const wire::JValue* owner = e.find("ownerId");
    const wire::JValue* columns = e.find("columns");
    if (!owner || !columns || !owner->is_string() || !columns->is_array()) return false;
    for (const auto& c : columns->array())
      if (!c.is_string()) return false;
    table.entries.push_back({owner->string(), columns->array()});
  }
  return true;
}

}  // namespace

wire::R<FilledTable> ReadFilledTable::operator()(std::string_view text) const {
  FilledTable table;
  if (filled_entries(text, table)) return table;
  auto v = wire::parse(text);
  if (!v) return std::unexpected(v.error());
  return (*this)(*v);
}

wire::R<FilledTable> ReadFilledTable::operator()(const Json& v) const {
  auto records = read_filled_columns(v);
  if (!records) return std::unexpected(records.error());
  return filled_table(std::move(*records));
}

}  // namespace velmorada::import_plan
