#pragma once
// A product record becomes its CSV rows: one PRODUCT row, and when it has two or more variants
// one PRODUCT_VARIANT row per variant after it.
#include <optional>
#include <string>
#include <vector>

#include "csv/export_columns.hpp"
#include "csv/row_hash.hpp"
#include "download/record.hpp"
#include "download/row_sink.hpp"
#include "download/row_view.hpp"

namespace velmorada::download {

// A data column of a product export.
struct ProductColumn {
  std::string header;
  std::vector<PlannedPath> paths;
  bool labelled = false;  // a product metafield column: metaobject ids become labels
  // The first of `paths` whose value on a variant row comes from the variant itself (it starts at
  // "__variant" or at "id"); the paths before it give every variant row of a product the same cell.
  std::size_t variant_paths_from = 0;
  // How the row fingerprint reads the column's cells; a metafield column reads the kind of its
  // metafield's type from `type_path` on each row instead.
  csv::CellKind kind = csv::CellKind::Text;
  std::optional<PlannedPath> type_path;
};

// The data columns of the rebuilt column list: everything but the meta headers.
std::vector<ProductColumn> product_columns(const std::vector<csv::ColumnSpec>& specs);

// The product's images in media order, counting only media with an image URL: those nested in
// the record ("media" -> "edges" -> "node"), then the media child lines.
std::vector<ImageRef> product_images(const Record& record);

RowsResult flush_parent(const Record& record, const std::vector<ProductColumn>& columns, RowSink& sink);

// Fills sink.shared with the cells that every variant row of `product` has alike, one per column:
// the cell when a path before the column's variant paths reached a value, else none.
void share_variant_row_cells(MemberPositions& product, const std::vector<ProductColumn>& columns, RowSink& sink);

// One row; `order` is the ORDER number of a variant row. With `shared`, the columns it holds a
// cell for take that cell and the others are read from their variant paths on.
Result<void> write_row(const RowView& row, const std::vector<ProductColumn>& columns, RowSink& sink,
                       std::string_view type, std::optional<std::uint64_t> order, bool shared = false);

}  // namespace velmorada::download
