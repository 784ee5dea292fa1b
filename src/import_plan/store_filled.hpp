#pragma once
// What the store holds for the products, variants and collections a plan writes, as far as the
// plan needs it to say what an empty cell leaves alone: per owner, the CSV columns in which the
// store has a value. An empty cell never clears a value, so each such column of a written row
// is named in the plan rather than looking applied.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import_plan/cells.hpp"
#include "wire/arena.hpp"
#include "wire/json_value.hpp"
#include "wire/record.hpp"

namespace velmorada::import_plan {

// {ownerId, columns}: a product, variant or collection gid and the columns (as the export names
// them: "compareAtPrice", "tags", "metafields.custom.care", …) whose store value is not empty.
struct FilledColumns {
  std::string owner_id;
  std::vector<std::string> columns;
  bool operator==(const FilledColumns&) const = default;
};

constexpr auto record_table(wire::Tag<FilledColumns>) {
  using R = FilledColumns;
  return wire::table<R>("FilledColumns", wire::field("ownerId", &R::owner_id), wire::field("columns", &R::columns));
}

// The entries as a plan reads them: views into the records, or into the arguments' text. A large
// file's lookup has an entry for each of its hundred thousand rows, and none of them needs a copy.
struct FilledView {
  std::string_view owner_id;
  std::span<const wire::JValue> columns;  // texts
};
struct FilledTable {
  std::vector<FilledColumns> records;  // what the views point into, when read as records
  wire::Arena arena;                   // else: the parsed lookup, whose column lists the views are
  std::vector<FilledView> entries;
  // The entries by owner gid, made as they are read (index_entries): a large file's lookup has
  // an entry for each of its rows, and the thread that reads it makes their index too. Chained in
  // two arrays rather than a node per entry: the nodes took as long to make as the lookup to read.
  std::vector<std::size_t> bucket_first;  // per hash bucket, 1 + its first entry; 0 for none
  std::vector<std::size_t> bucket_next;   // per entry, 1 + the next entry of its bucket; 0 for none
};
// The views of records read one by one.
FilledTable filled_table(std::vector<FilledColumns> records);
// Makes the index by owner (bucket_first, bucket_next) of the entries read.
void index_entries(FilledTable& table);

// What a plan asks of the lookup.
class StoreFilled {
 public:
  explicit StoreFilled(const FilledTable* table) : table_(table) {}
  // Whether the store has a value for column `header` of `owner`; false for an owner not looked up.
  bool filled(std::string_view owner, std::string_view header) const;

 private:
  const FilledTable* table_;  // none when not looked up
};

// The part of the notice for one owner: "tags, vendor of \"Shirt\"".
std::string emptied_cells_entry(const std::vector<std::string_view>& columns, std::string_view owner_label);

// "Empty cells keep the store's value: " and the entries, joined by "; ".
std::string emptied_cells_notice(const std::vector<std::string>& entries);

// The columns of `row` among `candidates` whose cell is empty while the store has a value.
std::vector<std::string_view> emptied_columns(const Headers& headers, const Row& row,
                                              const std::vector<std::size_t>& candidates, const StoreFilled& store,
                                              std::string_view owner);

}  // namespace velmorada::import_plan
