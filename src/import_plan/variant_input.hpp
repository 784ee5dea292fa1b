#pragma once
// One variant of a productSet input (ProductVariantSetInput) as the plan fills it. Its texts are
// views into the file's cells; it is written straight into the step's line, since a large file has
// hundreds of thousands of variants and building a JSON tree for each costs more than the rest.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "import_plan/metafields.hpp"

namespace velmorada::import_plan {

struct VariantWeight {
  double value;
  std::string unit;  // upper-cased
};

struct VariantInput {
  std::optional<std::string_view> id, sku, price, compare_at_price, barcode, cost;
  std::optional<bool> taxable, tracked;
  std::optional<std::uint64_t> position;
  std::optional<VariantWeight> weight;
  std::vector<std::pair<std::string_view, std::string_view>> option_values;  // (option name, value)
  Metafields metafields;  // inline: the variant is new, or no gid addresses it

  bool empty() const;
};

// The variant object, keys in ascending order:
// barcode, compareAtPrice, id, inventoryItem {cost, measurement {weight {unit, value}}, tracked},
// metafields, optionValues [{name, optionName}], position, price, sku, taxable.
void append_variant(std::string& out, const VariantInput& v);

}  // namespace velmorada::import_plan
