#pragma once
// Whether a row of an edited file still matches the fingerprint its export wrote into "HASH", in
// either of the forms the export has written (see csv/row_hash.hpp): an unchanged row, or one a
// spreadsheet only re-saved, plans nothing.
#include <optional>
#include <string_view>
#include <vector>

#include "csv/row_hash.hpp"
#include "import_plan/cells.hpp"
#include "import_plan/metafields.hpp"

namespace velmorada::import_plan {

class RowFingerprintCheck {
 public:
  // `hashed`: the data columns in header order. `metafields`: the file's metafield columns, whose
  // cells compare by their definitions' types. `order`: the "ORDER" column of a product file, whose
  // text the fingerprint covers after the data cells; none for a collection file.
  RowFingerprintCheck(const Headers& headers, std::vector<std::size_t> hashed,
                      std::initializer_list<const std::vector<MetafieldColumn>*> metafields,
                      std::optional<std::size_t> order);

  // False when `expected` is empty.
  bool matches(const Row& row, std::string_view expected) const;

 private:
  std::vector<std::size_t> hashed_;
  std::optional<std::size_t> order_;
  std::vector<csv::CellKind> kinds_;  // of hashed_, then of the ORDER cell
  csv::RowFingerprint fingerprint_;
};

}  // namespace velmorada::import_plan
