/*
 * Turns a product CSV's header row into lists of column positions by role, so that rows can be
 * read by index. Single columns are looked up by name first, then one pass over the headers fills
 * the field, image and option lists, and the metafield columns are classified last from the type
 * maps. Option headers are parsed into digits and a name/value flag, and only then is the number
 * held against the platform's limit.
 */
#include "import_plan/product_columns.hpp"

namespace velmorada::import_plan {
namespace {

// An empty string is refused too: small_number reads the first digit without checking that there
// is one.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<ProductField> product_field(std::string_view h) {
  if (h == "title") return ProductField::Title;
  if (h == "handle") return ProductField::Handle;
  if (h == "vendor") return ProductField::Vendor;
  if (h == "status") return ProductField::Status;
  if (h == "productType") return ProductField::ProductType;
  if (h == "description") return ProductField::Description;
  if (h == "tags") return ProductField::Tags;
  return std::nullopt;
}

std::optional<VariantField> variant_field(std::string_view h) {
  if (h == "sku") return VariantField::Sku;
  if (h == "price") return VariantField::Price;
  if (h == "compareAtPrice") return VariantField::CompareAtPrice;
  if (h == "barcode") return VariantField::Barcode;
  if (h == "taxable") return VariantField::Taxable;
  if (h == "inventoryTracked") return VariantField::InventoryTracked;
  if (h == "cost") return VariantField::Cost;
  return std::nullopt;
}

// The option number without leading zeros, when it is at most the platform's limit.
std::optional<std::uint32_t> small_number(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // The loop above leaves at least one digit, so "003" gives 3 and "000" gives 0. Two or more
  // remaining digits, as in "12", give none, and a number of any length is refused without
  // overflowing.
  if (digits.size() > 1) return std::nullopt;
  return static_cast<std::uint32_t>(digits.front() - '0');
}

}  // namespace

std::optional<OptionHeader> parse_option_header(std::string_view h) {
  if (h.starts_with("option")) {
    std::string_view rest = h.substr(6);
    std::size_t n = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
    // "option2Name" yields digits "2", while "optionName" has no number and is no option header.
    if (n == 0) return std::nullopt;
    std::string_view suffix = rest.substr(n);
    if (suffix == "Name" || suffix == "Value") return OptionHeader{std::string(rest.substr(0, n)), suffix == "Name"};
    return std::nullopt;
  }
  if (h.starts_with("_option")) {
    std::string_view rest = h.substr(7);
    std::size_t underscore = rest.find('_');
    if (underscore == std::string_view::npos) return std::nullopt;
    std::string_view number = rest.substr(0, underscore);
    if (number.starts_with('+')) number.remove_prefix(1);
    if (!all_digits(number)) return std::nullopt;
    // The suffix keeps its underscore and must match to the end: "_option+2_value" yields "2", but
    // "_option2_value_x" yields nothing.
    std::string_view suffix = rest.substr(underscore);
    if (suffix == "_name" || suffix == "_value") return OptionHeader{std::string(number), suffix == "_name"};
    return std::nullopt;
  }
  return std::nullopt;
}

ProductColumns ProductColumns::classify(const Headers& headers, const TypeMap& product_types,
                                        const TypeMap& variant_types) {
  ProductColumns c;
  c.order = find_column(headers, "ORDER");
  c.id = find_column(headers, "id");
  c.category = find_column(headers, "category");
  c.weight = find_column(headers, "weight");
  c.weight_unit = find_column(headers, "weightUnit");
  for (std::size_t i = 0; i < headers.size(); ++i) {
    std::string_view h = headers[i];
    if (is_meta_column(h)) continue;
    // Recorded before any role is tried, so columns that no list below recognises are still among
    // the hashed ones.
    c.hashed.push_back(i);
    if (auto f = product_field(h)) c.product_fields.push_back({i, *f});
    if (auto img = csv::parse_indexed_image_column(h)) c.images.push_back({i, img->first, img->second});
    if (auto opt = parse_option_header(h)) {
      auto n = small_number(opt->digits);
      // "option12Name" ends here and "option4Name" in the next branch, both as over the limit;
      // "option0Name" lands in neither list.
      if (!n) c.over_limit_options.push_back({i, std::string(h)});
      else if (*n > kMaxProductOptions) c.over_limit_options.push_back({i, std::string(h)});
      else if (*n >= 1) c.options.push_back({i, *n, opt->is_name});
    } else if (auto v = variant_field(h)) {
      c.variant_fields.push_back({i, *v});
    }
  }
  c.product_metafields = classify_metafield_columns(headers, "metafields.", product_types);
  c.variant_metafields = classify_metafield_columns(headers, "variantMetafields.", variant_types);
  return c;
}

}  // namespace velmorada::import_plan
