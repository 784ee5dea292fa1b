/*
 * Maps export column headers to the key paths where a row's values sit, and makes the aliases
 * under which metafields are found. recorded_headers settles the header list; reconstruct_columns
 * then walks it, trying image columns first, then the metafield prefixes, then the fixed tables.
 * The alias objects carry state from header to header, so the order of the headers decides which
 * metafield gets a suffix. A query for the same columns has to ask for its aliases in the same
 * order.
 */
#include "csv/export_columns.hpp"

#include <algorithm>
#include <array>

#include "csv/image_columns.hpp"
#include "wire/casing.hpp"
#include "wire/utf8.hpp"

namespace velmorada::csv {
namespace {

// The views point at string literals, which live as long as the program; product_path makes the
// owned copy that leaves this file.
struct TableRow {
  std::string_view header;
  std::vector<std::string_view> path;
};

// Header -> key path into a product row's record.
const std::array<TableRow, 16>& product_table() {
  // Built once, on the first call, because the vectors inside the rows rule out a constexpr table.
  static const std::array<TableRow, 16> rows{{
      {"title", {"title"}},
      {"handle", {"handle"}},
      {"vendor", {"vendor"}},
      {"productType", {"productType"}},
      {"status", {"status"}},
      {"totalInventory", {"totalInventory"}},
      {"createdAt", {"createdAt"}},
      {"updatedAt", {"updatedAt"}},
      {"publishedAt", {"publishedAt"}},
      {"description", {"descriptionHtml"}},
      {"tags", {"tags"}},
      {"variantsCount", {"variantsCount", "count"}},
      {"price", {"priceRangeV2", "minVariantPrice", "amount"}},
      {"currency", {"priceRangeV2", "minVariantPrice", "currencyCode"}},
      {"compareAtPrice", {"compareAtPriceRange", "minVariantCompareAtPrice", "amount"}},
      {"category", {"category", "fullName"}},
  }};
  return rows;
}

// Header -> key path from a variant row's record; every path starts at the variant node.
const std::array<TableRow, 17>& variant_table() {
  static const std::array<TableRow, 17> rows{{
      {"sku", {"__variant", "sku"}},
      {"barcode", {"__variant", "barcode"}},
      {"inventoryQuantity", {"__variant", "inventoryQuantity"}},
      {"position", {"__variant", "position"}},
      {"taxable", {"__variant", "taxable"}},
      {"price", {"__variant", "price"}},
      {"compareAtPrice", {"__variant", "compareAtPrice"}},
      {"option1Name", {"__variant", "_option1_name"}},
      {"option2Name", {"__variant", "_option2_name"}},
      {"option3Name", {"__variant", "_option3_name"}},
      {"option1Value", {"__variant", "_option1_value"}},
      {"option2Value", {"__variant", "_option2_value"}},
      {"option3Value", {"__variant", "_option3_value"}},
      {"cost", {"__variant", "inventoryItem", "unitCost", "amount"}},
      {"weight", {"__variant", "inventoryItem", "measurement", "weight", "value"}},
      {"weightUnit", {"__variant", "inventoryItem", "measurement", "weight", "unit"}},
      {"inventoryTracked", {"__variant", "_inventory_tracked"}},
  }};
  return rows;
}

// Header names are compared exactly, case included. None means the table does not know the header,
// which is not an error: the caller may still find it in the other table.
template <std::size_t N>
std::optional<KeyPath> lookup(const std::array<TableRow, N>& table, std::string_view header) {
  for (const auto& row : table)
    if (row.header == header) return product_path(row.path);
  return std::nullopt;
}

bool ascii_alnum(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

// For example "custom" and "care-guide" give "mf_custom_care_guide". Different metafields can end
// up with the same text, which is what MetafieldAliases sorts out.
std::string alias_from_metafield(std::string_view ns, std::string_view key) {
  std::string raw = "mf_";
  raw.append(ns);
  raw += '_';
  raw.append(key);
  std::string lower = wire::to_lower(raw);
  std::string out;
  out.reserve(lower.size());
  for (std::size_t i = 0; i < lower.size();) {
    auto c = static_cast<unsigned char>(lower[i]);
    // A multi-byte character is replaced as a whole, so a two-byte letter gives one "_" and not
    // two. The minimum of 1 keeps the loop moving should the length come back as 0.
    std::size_t n = std::max<std::size_t>(1, wire::utf8_sequence_length(std::string_view(lower).substr(i)));
    out += (n == 1 && ascii_alnum(c)) ? static_cast<char>(c) : '_';
    i += n;
  }
  return out;
}

// Namespace "a_b" with key "c" and namespace "a" with key "b_c" share the base "mf_a_b_c"; asked
// in that order, the first keeps it and the second gets "mf_a_b_c_R2".
std::string MetafieldAliases::alias_for(std::string_view ns, std::string_view key) {
  std::string base = alias_from_metafield(ns, key);
  auto it = by_base_.find(base);
  if (it == by_base_.end()) it = by_base_.emplace(base, std::vector<std::pair<std::string, std::string>>{}).first;
  auto& seen = it->second;
  // The position in `seen` is the metafield's number. Entries are only appended, never removed or
  // reordered, so an alias once given stays the same.
  std::size_t index = 0;
  while (index < seen.size() && !(seen[index].first == ns && seen[index].second == key)) ++index;
  if (index == seen.size()) seen.emplace_back(std::string(ns), std::string(key));
  if (index == 0) return base;
  return base + "_R" + std::to_string(index + 1);
}

std::optional<std::pair<std::string, std::string>> split_metafield_column(std::string_view header,
                                                                          std::string_view prefix) {
  if (!header.starts_with(prefix)) return std::nullopt;
  std::string_view rest = header.substr(prefix.size());
  // "metafields.custom.size.eu" gives the namespace "custom" and the key "size.eu".
  auto dot = rest.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return std::make_pair(std::string(rest.substr(0, dot)), std::string(rest.substr(dot + 1)));
}

KeyPath product_path(const std::vector<std::string_view>& segments) {
  KeyPath path;
  path.reserve(segments.size());
  for (auto s : segments) path.emplace_back(s);
  return path;
}

std::vector<std::string> recorded_headers(std::vector<std::string> headers, bool include_variants) {
  // A "variantsCount" that was chosen keeps its own place and is not added a second time.
  if (include_variants && std::find(headers.begin(), headers.end(), "variantsCount") == headers.end())
    headers.emplace_back("variantsCount");
  return headers;
}

std::vector<ColumnSpec> reconstruct_columns(const std::vector<std::string>& headers, bool include_variants) {
  std::vector<ColumnSpec> out;
  MetafieldAliases product_aliases;
  MetafieldAliases variant_aliases;
  for (const auto& header : headers) {
    if (auto image = csv::parse_indexed_image_column(header)) {
      const char* part = image->second == csv::ImageColumnPart::Src ? "src" : "alt";
      // The path is a single key on the record itself: index 2 with the Src part gives
      // "_image2_src".
      out.push_back({header, {{"_image" + std::to_string(image->first) + "_" + part}}});
      continue;
    }
    // A metafield header that does not name both parts is left out; no other rule applies to it.
    if (header.starts_with(kVariantMetafieldPrefix)) {
      auto mf = split_metafield_column(header, kVariantMetafieldPrefix);
      // Skipped before alias_for is called, so an unusable header does not take a number and shift
      // the suffixes of later ones.
      if (!mf || mf->first.empty() || mf->second.empty()) continue;
      out.push_back({header, {{"__variant", variant_aliases.alias_for(mf->first, mf->second), "value"}}});
      continue;
    }
    if (header.starts_with(kProductMetafieldPrefix)) {
      auto mf = split_metafield_column(header, kProductMetafieldPrefix);
      if (!mf || mf->first.empty() || mf->second.empty()) continue;
      out.push_back({header, {{product_aliases.alias_for(mf->first, mf->second), "value"}}});
      continue;
    }
    // "price" and "compareAtPrice" are in both tables. With variants they get two paths, the
    // variant's own value before the product's, and since paths are tried in order, swapping the
    // lookups would put the product's minimum price first. Without variants, a header known only
    // to the variant table, such as "sku", finds nothing.
    std::vector<KeyPath> paths;
    if (include_variants)
      if (auto p = lookup(variant_table(), header)) paths.push_back(std::move(*p));
    if (auto p = lookup(product_table(), header)) paths.push_back(std::move(*p));
    // A header that neither table knows gets no column, which keeps the promise that `paths` is
    // never empty.
    if (!paths.empty()) out.push_back({header, std::move(paths)});
  }
  return out;
}

}  // namespace velmorada::csv
