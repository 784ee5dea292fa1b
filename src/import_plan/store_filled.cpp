/*
 * Answers whether the store has a value in a given column of a given owner, and words the notice
 * about cells left empty. filled_table makes views over its records and index_entries chains them
 * by owner hash. StoreFilled::filled walks one chain, and emptied_columns asks it for each empty
 * candidate cell.
 */
#include "import_plan/store_filled.hpp"

#include <functional>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace velmorada::import_plan {

FilledTable filled_table(std::vector<FilledColumns> records) {
  FilledTable table;
  // The records move in before any view is taken, so each owner_id view points into strings the
  // table itself holds.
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

namespace {

std::size_t bucket_of(std::string_view owner, std::size_t buckets) {
  // The mask stands in for a remainder only because the bucket count is a power of two.
  return std::hash<std::string_view>{}(owner) & (buckets - 1);
}

}  // namespace

void index_entries(FilledTable& table) {
  // At least two buckets per entry: 3 entries need 6, so 8 are made. No entries still give one
  // bucket.
  std::size_t buckets = 1;
  while (buckets < 2 * table.entries.size()) buckets *= 2;
  table.bucket_first.assign(buckets, 0);
  table.bucket_next.assign(table.entries.size(), 0);
  // Each entry goes to the front of its chain, stored as index + 1 so that 0 can end it. If
  // entries 0 and 2 share a bucket, its first becomes 1, then 3, and entry 2's next is 1.
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    std::size_t& first = table.bucket_first[bucket_of(table.entries[i].owner_id, buckets)];
    table.bucket_next[i] = first;
    first = i + 1;
  }
}

bool StoreFilled::filled(std::string_view owner, std::string_view header) const {
  if (!table_ || table_->bucket_first.empty()) return false;
  // An owner given more than once has the columns of all its entries.
  for (std::size_t at = table_->bucket_first[bucket_of(owner, table_->bucket_first.size())]; at;
       at = table_->bucket_next[at - 1]) {
    const FilledView& e = table_->entries[at - 1];
    // Different owners can share a bucket, so the gid itself is compared.
    if (e.owner_id != owner) continue;
    for (const wire::JValue& c : e.columns)
      if (c.string() == header) return true;
  }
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
