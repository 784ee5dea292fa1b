#pragma once
// The one rule by which a JSON value becomes the text of a cell: strings unchanged, booleans as
// "true"/"false", numbers by the number rule, arrays and objects as compact JSON with sorted keys,
// null as an empty cell.
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "download/row_view.hpp"

namespace velmorada::download {

// Texts made for the cells of one row (numbers, JSON, labelled lists). Their addresses stay put
// until reset(), so cells can be views; the strings' memory is reused from row to row.
class CellScratch {
 public:
  std::string& next() {
    if (used_ == pool_.size()) pool_.emplace_back();
    std::string& s = pool_[used_++];
    s.clear();
    return s;
  }
  void reset() { used_ = 0; }

 private:
  std::deque<std::string> pool_;
  std::size_t used_ = 0;
};

// The cell text of a value (a view of the value's own text when it is a string).
std::string_view cell_text(const JValue& v, CellScratch& scratch);
std::string_view cell_text(const Reached& r, CellScratch& scratch);

// The first of `paths` that reaches a value other than null gives the cell; none gives "". On a
// row that carries a variant, a path into the variant decides alone, found or not.
std::string_view extract_cell(const RowView& row, std::span<const PlannedPath> paths, CellScratch& scratch);

}  // namespace velmorada::download
