#pragma once
// What every row of one download is written with: the CSV writer, the label substitution of
// metafield cells, the row-hash switch, and buffers reused from row to row.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "csv/row_hash.hpp"
#include "csv/writer.hpp"
#include "download/cell_text.hpp"
#include "download/metaobject_cache.hpp"
#include "error/error.hpp"

namespace velmorada::download {

struct RowSink {
  csv::Writer* writer = nullptr;
  download::Substituter* labels = nullptr;
  bool include_hash = false;
  CellScratch scratch;
  // Where the current product's and variant's keys are among their members, kept from record to
  // record while the records keep the same keys; by the slots of this download's columns.
  MemberPositions product_record;
  MemberPositions variant_record;
  std::vector<std::string_view> cells;
  // The cells every variant row of the current product has alike (none where the variant decides),
  // made once per product with what the rows take of them: their CSV text (the fields flagged in
  // `shared_as_csv`), and their part of the row hash with the kind it was made for, made by the
  // first variant row that hashes them. The rows copy these instead of quoting and reading the
  // same cells again.
  CellScratch shared_scratch;
  std::vector<std::optional<std::string_view>> shared;
  std::vector<std::size_t> shared_columns;  // where `shared` holds a cell
  std::vector<std::string_view> shared_csv;
  std::vector<std::uint8_t> shared_as_csv;
  std::vector<std::optional<std::string_view>> shared_parts;
  std::vector<csv::CellKind> shared_part_kinds;
  std::vector<std::string_view> record;
  // The fingerprint over this download's columns, made with its first hashed row (a sink serves
  // one download), and the kinds of the current row's cells.
  std::optional<csv::RowFingerprint> fingerprint;
  std::vector<csv::CellKind> kinds;
  // With an in-memory writer: the row hashes are taken here together, once the caller has its
  // rows (RowHashBatch::write_into over the writer's text), instead of one by one.
  csv::RowHashBatch* hashes = nullptr;
};

// Rows written, or the failure with its chain of causes.
using RowsResult = Result<std::uint64_t>;

}  // namespace velmorada::download
