#pragma once
// What every row of one download is written with: the CSV writer, the label substitution of
// metafield cells, the row-hash switch, and buffers reused from row to row.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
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
  // made once per product with what the rows take of them: the data fields of a variant row's
  // record with the shared cells' CSV text in place, those next to each other as one field (its
  // entry in `shared_as_csv` says how many), and where the row's own cells go (`own_cells`: field,
  // column); and with row hashes their part of the hash. The rows copy these instead of quoting,
  // reading and handing on the same cells again.
  CellScratch shared_scratch;
  std::vector<std::optional<std::string_view>> shared;
  std::vector<std::string_view> shared_record;
  std::vector<std::uint8_t> shared_as_csv;
  std::vector<std::pair<std::size_t, std::size_t>> own_cells;
  std::vector<std::optional<std::string_view>> shared_parts;
  std::vector<std::string_view> record;
  // The fingerprint over this download's columns, made with its first hashed row (a sink serves
  // one download), and the kinds of the current row's cells. Product rows set every column's kind
  // with the fingerprint and on each row again only those of `typed_columns` (metafield columns,
  // whose kind is their metafield's type).
  std::optional<csv::RowFingerprint> fingerprint;
  std::vector<csv::CellKind> kinds;
  std::vector<std::size_t> typed_columns;
  // With an in-memory writer: the row hashes are taken here together, once the caller has its
  // rows (RowHashBatch::write_into over the writer's text), instead of one by one.
  csv::RowHashBatch* hashes = nullptr;
};

// Rows written, or the failure with its chain of causes.
using RowsResult = Result<std::uint64_t>;

}  // namespace velmorada::download
