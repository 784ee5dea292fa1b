/*
 * Recomputes a row's fingerprint from its raw cells and compares it with the expected text. The
 * constructor fixes one order for the names and the cell kinds: the hashed columns, then the order
 * column if there is one. matches() gathers the cells in that same order, and the prefix of the
 * expected text picks the hash form.
 */
#include "import_plan/row_fingerprint.hpp"

#include <span>
#include <string>

#include "csv/export_columns.hpp"

namespace velmorada::import_plan {
namespace {

std::vector<std::string> names_of(const Headers& headers, const std::vector<std::size_t>& hashed,
                                  std::optional<std::size_t> order) {
  std::vector<std::string> names;
  names.reserve(hashed.size() + 1);
  for (std::size_t i : hashed) names.push_back(headers[i]);
  if (order) names.push_back(headers[*order]);
  return names;
}

// A listed metafield column goes by its definition's type, or as text when it has none. A header
// that only looks like a metafield is text too, and the rest go by name.
csv::CellKind kind_of(const Headers& headers, std::size_t index,
                      std::initializer_list<const std::vector<MetafieldColumn>*> metafields) {
  for (const auto* list : metafields)
    for (const auto& col : *list)
      if (col.index == index) return col.type ? csv::metafield_cell_kind(*col.type) : csv::CellKind::Text;
  const std::string& h = headers[index];
  if (h.starts_with(csv::kProductMetafieldPrefix) || h.starts_with(csv::kVariantMetafieldPrefix))
    return csv::CellKind::Text;
  return csv::column_cell_kind(h);
}

}  // namespace

// The names are built from hashed_, since the parameter is already moved from; this needs hashed_
// and order_ declared before fingerprint_.
RowFingerprintCheck::RowFingerprintCheck(const Headers& headers, std::vector<std::size_t> hashed,
                                         std::initializer_list<const std::vector<MetafieldColumn>*> metafields,
                                         std::optional<std::size_t> order)
    : hashed_(std::move(hashed)), order_(order), fingerprint_(names_of(headers, hashed_, order)) {
  kinds_.reserve(hashed_.size() + 1);
  for (std::size_t i : hashed_) kinds_.push_back(kind_of(headers, i, metafields));
  if (order_) kinds_.push_back(csv::CellKind::Number);
}

bool RowFingerprintCheck::matches(const Row& row, std::string_view expected) const {
  if (expected.empty()) return false;
  // Kept per thread so that its capacity is reused from row to row; the views in it are good only
  // for the current call.
  thread_local std::vector<std::string_view> fields;
  fields.clear();
  for (std::size_t c : hashed_) fields.push_back(raw_cell(row, c));
  if (order_) fields.push_back(raw_cell(row, *order_));
  if (expected.starts_with(csv::kRowHashV2Prefix))
    return fingerprint_.hash(std::span<const std::string_view>(fields), kinds_) == expected;
  // A file exported before the second form: its cells in header order, as they were compared then.
  return csv::row_hash(std::span<const std::string_view>(fields)) == expected;
}

}  // namespace velmorada::import_plan
