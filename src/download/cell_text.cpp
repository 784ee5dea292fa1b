#include "download/cell_text.hpp"

#include "download/json_text.hpp"
#include "wire/json_write.hpp"

namespace velmorada::download {

std::string_view cell_text(const JValue& v, CellScratch& scratch) {
  switch (v.kind) {
    case JValue::Kind::Null: return {};
    case JValue::Kind::String: return v.string();
    case JValue::Kind::True: return "true";
    case JValue::Kind::False: return "false";
    case JValue::Kind::Int:
    case JValue::Kind::UInt:
    case JValue::Kind::Float: {
      std::string& s = scratch.next();
      append_number(s, v);
      return s;
    }
    case JValue::Kind::Array:
    case JValue::Kind::Object: {
      std::string& s = scratch.next();
      append_compact_json(s, v);
      return s;
    }
  }
  return {};
}

std::string_view cell_text(const Reached& r, CellScratch& scratch) {
  if (r.variant) {
    // A path that ends at a row's whole variant record: the record as compact JSON.
    std::string& s = scratch.next();
    s += '{';
    bool first = true;
    for (const auto& [key, value] : r.variant->members()) {
      if (!first) s += ',';
      first = false;
      wire::append_json_string(s, key);
      s += ':';
      append_compact_json(s, *value);
    }
    s += '}';
    return s;
  }
  return r.value ? cell_text(*r.value, scratch) : std::string_view{};
}

std::string_view extract_cell(const RowView& row, std::span<const PlannedPath> paths, CellScratch& scratch) {
  for (const auto& path : paths) {
    Reached r = walk(row, path);
    if (r.found()) return cell_text(r, scratch);
    // A row that carries a variant shows that variant's own value: an empty one (no compare-at
    // price) must not fall back to the product's minimum over all its variants.
    if (row.variant && !path.empty() && path.front().variant) return {};
  }
  return {};
}

}  // namespace velmorada::download
