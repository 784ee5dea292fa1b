#pragma once
// The roles of a product CSV's headers, worked out once per plan so that the per-row work only
// reads the cells that matter.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "csv/image_columns.hpp"
#include "import_plan/cells.hpp"
#include "import_plan/metafields.hpp"

namespace velmorada::import_plan {

// The platform keeps at most this many options per product.
inline constexpr std::uint32_t kMaxProductOptions = 3;

enum class ProductField { Title, Handle, Vendor, Status, ProductType, Description, Tags };
enum class VariantField { Sku, Price, CompareAtPrice, Barcode, Taxable, InventoryTracked, Cost };

struct ProductFieldColumn {
  std::size_t index;
  ProductField field;
};
struct VariantFieldColumn {
  std::size_t index;
  VariantField field;
};
struct ImageColumn {
  std::size_t index;
  std::uint32_t number;
  csv::ImageColumnPart part;
};
struct OptionColumn {
  std::size_t index;
  std::uint32_t number;  // 1 .. kMaxProductOptions
  bool is_name;
};
// An option column whose number is beyond what the platform allows.
struct OverLimitOptionColumn {
  std::size_t index;
  std::string header;
};

// What an option header names; nothing for an ordinary header.
struct OptionHeader {
  std::string digits;  // the option number as written (without a leading "+")
  bool is_name;
};
std::optional<OptionHeader> parse_option_header(std::string_view header);

struct ProductColumns {
  std::optional<std::size_t> order;
  std::optional<std::size_t> id;
  std::optional<std::size_t> category;     // the first "category"
  std::optional<std::size_t> weight;       // the first "weight"
  std::optional<std::size_t> weight_unit;  // the first "weightUnit"
  std::vector<ProductFieldColumn> product_fields;
  std::vector<VariantFieldColumn> variant_fields;
  std::vector<ImageColumn> images;
  std::vector<OptionColumn> options;
  std::vector<OverLimitOptionColumn> over_limit_options;
  std::vector<MetafieldColumn> product_metafields;
  std::vector<MetafieldColumn> variant_metafields;
  std::vector<std::size_t> hashed;  // the data columns, in header order

  static ProductColumns classify(const Headers& headers, const TypeMap& product_types, const TypeMap& variant_types);
};

}  // namespace velmorada::import_plan
