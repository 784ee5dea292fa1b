#pragma once
// The row fingerprint written into an export's "HASH" column and recomputed by the import
// planners from the edited file: rows whose fingerprint is unchanged are skipped on import, so the
// export and the planners must agree on it byte for byte.
//
// Two forms exist. Files written before spreadsheets were taken into account carry the first: the
// data cells in header order (then the ORDER text on product rows) joined by the unit separator
// 0x1F, hashed with SHA-256, the first 8 digest bytes as 16 lowercase hex digits. A planner checks
// such a hash that way, so old files compare as they always did.
//
// Files written now carry the second form, "v2:" and 16 hex digits, which survives a spreadsheet's
// re-save: it is taken over the cells by column name (so a moved column changes nothing), leaves
// out empty cells (so empty columns a spreadsheet adds change nothing), reads CR LF inside a cell
// as LF, and takes number cells by value ("49.00" and "49") and boolean cells in any letter case.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmorada::csv {

// Every hash below is none (or false) when SHA-256 could not be taken: the crypto library offers
// none or is out of memory. A writer then fails with kRowHashUnavailableText; a planner takes the
// row as edited, so it is shown in the plan.
inline constexpr std::string_view kRowHashUnavailableText = "sha256 unavailable";

std::optional<std::string> row_hash(std::span<const std::string> fields);
std::optional<std::string> row_hash(std::span<const std::string_view> fields);
// The same 16 digits written into `out`, for writers that hash every row.
[[nodiscard]] bool row_hash_into(std::span<const std::string_view> fields, char (&out)[16]);
inline std::optional<std::string> row_hash(const std::vector<std::string>& fields) {
  return row_hash(std::span<const std::string>(fields));
}

inline constexpr std::string_view kRowHashV2Prefix = "v2:";
inline constexpr std::size_t kRowHashV2Size = 19;

// How the second form reads a cell: as written, as a number, or as a boolean.
enum class CellKind : std::uint8_t { Text, Number, Boolean };

// The kind of a column the export writes, by its header: prices, costs, weights, quantities,
// counts and positions are numbers, "taxable" is a boolean. Metafield columns take their kind from
// the metafield's type (metafield_cell_kind).
CellKind column_cell_kind(std::string_view header);
CellKind metafield_cell_kind(std::string_view type);

// A cell as the second form hashes it: CR LF read as LF; a number cell of plain decimal form
// without blanks, sign "+", leading zeros or trailing fractional zeros ("49.00" -> "49",
// "-0.50" -> "-0.5", "-0" -> "0"); a boolean cell "true"/"false" in lower case. Any other number
// or boolean text is kept as written (with CR LF read as LF), so it still compares as text.
std::string canonical_cell(std::string_view cell, CellKind kind);

// The second form over one file's columns. Built once per file from its column names in file order
// (the export's data columns, then "ORDER" for product files); each row is then hashed from its
// cells in that same order with the kind of each.
class RowFingerprint {
 public:
  explicit RowFingerprint(std::vector<std::string> names);
  std::size_t size() const { return key_of_.size(); }
  // "v2:" and 16 hex digits. `cells` and `kinds` are in the order of the names; a missing cell
  // (beyond the end of `cells`) is empty.
  // A cell whose entry in `parts` is set is taken as that part (see append_part), not read again.
  [[nodiscard]] bool hash_into(std::span<const std::string_view> cells, std::span<const CellKind> kinds,
                               char (&out)[kRowHashV2Size],
                               std::span<const std::optional<std::string_view>> parts = {}) const;
  // What the hash takes over the cell at `index` of a row (nothing for an empty cell), appended
  // to `out`: made once for a cell that many rows share and handed to hash_into as their part.
  void append_part(std::size_t index, std::string_view cell, CellKind kind, std::string& out) const;
  std::optional<std::string> hash(std::span<const std::string_view> cells, std::span<const CellKind> kinds) const;
  // Appends the text hash_into digests for these cells to `out`, for a RowHashBatch.
  void append_text(std::span<const std::string_view> cells, std::span<const CellKind> kinds, std::string& out,
                   std::span<const std::optional<std::string_view>> parts = {}) const;

 private:
  // Where a column's key stands in keys_: its name and 0x1E, what the part of each of its
  // non-empty cells begins with.
  struct Key {
    std::size_t from = 0, size = 0;
  };
  struct Column {
    std::size_t index = 0;
    Key key;
  };
  std::string_view key(std::size_t index) const;

  std::string keys_;
  std::vector<Key> key_of_;      // by column index
  std::vector<Column> by_name_;  // the columns sorted by name (stable)
  // What every column's key, separator and canonical growth take together: the room of a row
  // beyond its cells.
  std::size_t fixed_room_ = 0;
};

// The hashes of many rows taken together: a writer that hashes every row writes each row with
// placeholder digits, appends the row's text to text() and notes where its digits go; write_into
// then digests the texts several side by side where the processor can (sha256_lanes), which costs
// far less than one digest per row.
class RowHashBatch {
 public:
  std::string& text() { return texts_; }
  // The text appended since `text_from` is one row's; its 16 hex digits go at `digits_at`.
  void add(std::size_t text_from, std::size_t digits_at) {
    entries_.push_back({text_from, texts_.size() - text_from, digits_at});
  }
  bool empty() const { return entries_.empty(); }
  // Writes every row's digits into `out` and empties the batch; false when SHA-256 could not be
  // taken.
  [[nodiscard]] bool write_into(std::span<char> out);
  void clear() {
    texts_.clear();
    entries_.clear();
  }

 private:
  struct Entry {
    std::size_t from = 0, size = 0, digits_at = 0;
  };
  std::string texts_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> by_size_;
};

}  // namespace velmorada::csv
