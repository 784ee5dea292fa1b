/*
 * Sorts row indexes by type in a single pass; since a variant joins the product opened last, the
 * rows must still be in file order.
 */
#include "import_plan/grouping.hpp"

namespace velmorada::import_plan {

Grouping group_rows(const Rows& rows, std::size_t type_column) {
  Grouping g;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string_view type = cell(rows[i], type_column);
    if (type == "PRODUCT") {
      g.groups.push_back({i, {}});
    } else if (type == "PRODUCT_VARIANT") {
      if (g.groups.empty()) g.orphans.push_back(i);
      else g.groups.back().variant_rows.push_back(i);
    } else {
      ++g.other_rows;
    }
  }
  return g;
}

}  // namespace velmorada::import_plan
