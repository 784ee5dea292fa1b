#include "import_plan/store_filled.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace velmorada::import_plan {

StoreFilled::StoreFilled(const std::vector<FilledColumns>* entries) {
  if (!entries) return;
  for (const auto& e : *entries) {
    auto& columns = by_owner_[e.owner_id];
    for (const auto& c : e.columns) columns.insert(c);
  }
}

bool StoreFilled::filled(std::string_view owner, std::string_view header) const {
  auto it = by_owner_.find(owner);
  return it != by_owner_.end() && it->second.contains(header);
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
