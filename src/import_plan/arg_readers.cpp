#include "import_plan/arg_readers.hpp"

#include <array>

#include "wire/json_parser.hpp"

namespace velmorada::import_plan {

wire::R<Rows> read_row_views(const Json& v) {
  auto cell = [](const Json& c) -> wire::R<std::string_view> {
    if (!c.is_string()) return wire::refuse(wire::invalid_type(c, "a string"));
    return std::string_view(c.get_ref<const std::string&>());
  };
  return wire::read_list(v, [&](const Json& row) { return wire::read_list(row, cell); });
}

wire::R<RowTable> ReadRowTable::operator()(std::string_view text, const wire::StringTable* read) const {
  RowTable table;
  if (read) {
    table.read = read;
    return table;
  }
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

// The members of `v` named `keys`, none where absent; false when `v` is not an object or has a
// member besides them or one of them twice, which the record reader then skips or refuses.
template <std::size_t N>
bool only_members(const wire::JValue& v, const std::array<std::string_view, N>& keys,
                  std::array<const wire::JValue*, N>& found) {
  if (!v.is_object()) return false;
  std::size_t present = 0;
  for (std::size_t i = 0; i < N; ++i) present += (found[i] = v.find(keys[i])) != nullptr;
  return present == v.size;
}

// The entries of a well-formed lookup: a list of objects each with exactly the members "ownerId"
// (a text) and "columns" (a list of texts). False at anything else, which the record reader then
// reads or refuses as it would any argument. The parsed value, kept in the table's arena, is what
// the views point into (with `text`).
bool filled_entries(std::string_view text, FilledTable& table) {
  static constexpr std::array<std::string_view, 2> kKeys = {"ownerId", "columns"};
  wire::JsonParser parser;
  auto v = parser.parse(text, table.arena);
  if (!v || !(*v)->is_array()) return false;
  table.entries.reserve((*v)->size);
  for (const auto& e : (*v)->array()) {
    std::array<const wire::JValue*, 2> m{};
    if (!only_members(e, kKeys, m) || !m[0] || !m[1] || !m[0]->is_string() || !m[1]->is_array()) return false;
    for (const auto& c : m[1]->array())
      if (!c.is_string()) return false;
    table.entries.push_back({m[0]->string(), m[1]->array()});
  }
  index_entries(table);
  return true;
}

bool required_text(const wire::JValue* v, std::string& out) {
  if (!v || !v->is_string()) return false;
  out = v->string();
  return true;
}

// Absent and null are none, as the record reader reads an optional member.
bool optional_text(const wire::JValue* v, std::optional<std::string>& out) {
  if (!v || v->is_null()) return true;
  if (!v->is_string()) return false;
  out = std::string(v->string());
  return true;
}

bool store_media(const wire::JValue& v, StoreMedia& out) {
  static constexpr std::array<std::string_view, 4> kKeys = {"id", "mediaContentType", "url", "alt"};
  std::array<const wire::JValue*, 4> m{};
  return only_members(v, kKeys, m) && required_text(m[0], out.id) && required_text(m[1], out.content_type) &&
         optional_text(m[2], out.url) && optional_text(m[3], out.alt);
}

// The lookup's records when every one is an object of exactly its own members, each of its type;
// false at anything else, which the record reader then reads or refuses as it would any argument.
bool media_records(std::string_view text, std::vector<ProductMedia>& out) {
  static constexpr std::array<std::string_view, 2> kKeys = {"productId", "media"};
  wire::Arena arena;
  wire::JsonParser parser;
  auto v = parser.parse(text, arena);
  if (!v || !(*v)->is_array()) return false;
  out.reserve((*v)->size);
  for (const auto& e : (*v)->array()) {
    std::array<const wire::JValue*, 2> m{};
    ProductMedia record;
    if (!only_members(e, kKeys, m) || !required_text(m[0], record.product_id)) return false;
    if (m[1] && !m[1]->is_null()) {
      if (!m[1]->is_array()) return false;
      auto& media = record.media.emplace();
      media.resize(m[1]->size);
      for (std::size_t i = 0; i < media.size(); ++i)
        if (!store_media(m[1]->array()[i], media[i])) return false;
    }
    out.push_back(std::move(record));
  }
  return true;
}

}  // namespace

wire::R<std::vector<ProductMedia>> ReadProductMedia::operator()(std::string_view text) const {
  std::vector<ProductMedia> records;
  if (media_records(text, records)) return records;
  auto v = wire::parse(text);
  if (!v) return std::unexpected(v.error());
  return (*this)(*v);
}

wire::R<std::vector<ProductMedia>> ReadProductMedia::operator()(const Json& v) const { return read_product_media(v); }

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
