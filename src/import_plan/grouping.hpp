#pragma once
// Product rows and the variant rows that follow them: a "PRODUCT" row opens a group, every
// "PRODUCT_VARIANT" row joins the group opened last; variant rows before any product are orphans.
#include <cstdint>
#include <vector>

#include "import_plan/cells.hpp"

namespace velmorada::import_plan {

struct ProductGroup {
  std::size_t product_row;
  std::vector<std::size_t> variant_rows;
};

struct Grouping {
  std::vector<ProductGroup> groups;
  std::vector<std::size_t> orphans;
  std::uint64_t other_rows = 0;  // rows of any other (or no) type
};

Grouping group_rows(const Rows& rows, std::size_t type_column);

}  // namespace velmorada::import_plan
