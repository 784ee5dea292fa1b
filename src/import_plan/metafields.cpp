/*
 * Classifies the headers against the store's definitions once, then coerces each row's cells with
 * the rule stored on their column. The type map must be built first, then the columns, then the
 * rows' entries. Entries point back to their columns, so the column list must neither move nor
 * grow while they are in use.
 */
#include "import_plan/metafields.hpp"

#include <fmt/format.h>

namespace velmorada::import_plan {

TypeMap metafield_type_map(const std::vector<records::MetafieldDefinition>& defs) {
  TypeMap map;
  map.reserve(defs.size());
  for (const auto& d : defs) map[d.namespace_ + "." + d.key] = d.type;
  return map;
}

std::vector<MetafieldColumn> classify_metafield_columns(const Headers& headers, std::string_view prefix,
                                                        const TypeMap& types) {
  std::vector<MetafieldColumn> out;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    std::string_view h = headers[i];
    if (is_meta_column(h) || !h.starts_with(prefix)) continue;
    std::string_view name = h.substr(prefix.size());
    // Only the first dot splits: "custom.size.eu" gives namespace "custom" and key "size.eu".
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) continue;
    MetafieldColumn col{
        i, std::string(name), std::string(name.substr(0, dot)), std::string(name.substr(dot + 1)), std::nullopt, {}};
    // A column without a definition is kept with no type, so extract_metafields can report it once
    // a row uses it.
    if (auto it = types.find(col.name); it != types.end()) {
      col.type = it->second;
      col.rule = import_plan::type_rule(it->second);
    }
    out.push_back(std::move(col));
  }
  return out;
}

SortedJson to_json(const Metafield& m) {
  SortedJson o = SortedJson::object();
  o["key"] = m.column->key;
  o["namespace"] = m.column->namespace_;
  // Needs a column with a type, which extract_metafields ensures by skipping the others.
  o["type"] = *m.column->type;
  o["value"] = m.value;
  return o;
}

SortedJson to_json(const Metafields& list) {
  SortedJson out = SortedJson::array();
  for (const auto& m : list) out.push_back(to_json(m));
  return out;
}

Metafields extract_metafields(const std::vector<MetafieldColumn>& columns, const Row& row,
                              const import_plan::LabelResolver* resolver, PlanIssues& issues) {
  Metafields out;
  out.reserve(columns.size());
  for (const auto& col : columns) {
    // The raw text is passed on because text fields keep their outer whitespace; `cell` only
    // decides emptiness.
    std::string_view value = raw_cell(row, col.index);
    if (cell(row, col.index).empty()) continue;
    if (!col.type) {
      issues.unknown_metafields.insert(col.name);
      continue;
    }
    auto coerced = import_plan::coerce_for_import(value, *col.type, col.rule, resolver);
    if (!coerced) {
      issues.coercion_errors.push_back(fmt::format("{} ({}): {}", col.name, *col.type, coerced.error().text));
      continue;
    }
    out.push_back({&col, std::move(*coerced)});
  }
  return out;
}

}  // namespace velmorada::import_plan
