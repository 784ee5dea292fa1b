#include "import_plan/store_filled.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace velmorada::import_plan {

FilledTable filled_table(std::vector<FilledColumns> records) {
  FilledTable table;
  table.records = std::move(records);
  table.entries.reserve(table.records.size());
  for (const auto& r : table.records) {
    auto* columns = table.arena.allocate_array<wire::JValue>(r.columns.size());
    for (std::size_t i = 0; i < r.columns.size(); ++i) columns[i] = wire::JValue::make_string(r.columns[i]);
    table.entries.push_back({r.owner_id, {columns, r.columns.size()}});
  }
  index_entries(table);
  return table;
}

void index_entries(FilledTable& table) {
  table.by_owner.reserve(table.entries.size());
  for (const auto& e : table.entries) table.by_owner.emplace(e.owner_id, e.columns);
}

bool StoreFilled::filled(std::string_view owner, std::string_view header) const {
  if (!table_) return false;
  // An owner given more than once has the columns of all its entries.
  auto [first, last] = table_->by_owner.equal_range(owner);
  for (auto it = first; it != last; ++it)
    for (const wire::JValue& c : it->second)
      if (c.string() == header) return true;
  return false;
}

std::string emptied_cells_entry(const std::vector<std::string_view>& columns, std::string_view owner_label) {
  return fmt::format("{} of {}", fmt::join(columns, ", "), owner_label);
}

std::string emptied_cells_notice(const std::vector<std::string>& entries) {
  return fmt::format("Empty cells keep the store's value: {}", fmt::join(entries, "; "));
}

std::vector<std::string_view> emptied_columns(const Headers& headers, const Row& row,
                                              const std::vector<std::size_t>& candidates, const StoreFilled& store,
                                              std::string_view owner) {
  std::vector<std::string_view> out;
  for (std::size_t c : candidates)
    if (cell(row, c).empty() && store.filled(owner, headers[c])) out.push_back(headers[c]);
  return out;
}

}  // namespace velmorada::import_plan
