#pragma once
// The product export's column table: which key paths of a row's record each recorded CSV header
// reads, and the aliases under which metafields are selected in an export query. The query side
// (the interface's product query builder, the collection query builder) and the download side use
// the same rules here, so a header always finds the field its query selected.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmorada::csv {

// Object keys walked one after the other from a row's record.
using KeyPath = std::vector<std::string>;

// One product export column: the header as recorded and where its value may sit, tried in order.
struct ColumnSpec {
  std::string header;
  std::vector<KeyPath> paths;  // never empty
  bool operator==(const ColumnSpec&) const = default;
};

// The base alias of a metafield's field: "mf_" + namespace + "_" + key, lower-cased (full Unicode
// case mapping), then every character other than an ASCII letter or digit replaced by "_". The
// result only ever holds a-z, 0-9 and "_".
std::string alias_from_metafield(std::string_view ns, std::string_view key);

// Hands out aliases for the metafields of one selection (one object level of a query), so that
// two different metafields never share one: the platform refuses two fields under one alias with
// different arguments. Within one selection, walked in column order, the first distinct
// (namespace, key) of a base alias keeps the base alias; the n-th distinct one (n = 2, 3, ...)
// gets the base alias followed by "_R" and n. The same (namespace, key) asked again gets the
// alias it got the first time. Base aliases never hold upper-case letters, so a suffixed alias
// can never equal another metafield's base alias.
class MetafieldAliases {
 public:
  std::string alias_for(std::string_view ns, std::string_view key);

 private:
  std::map<std::string, std::vector<std::pair<std::string, std::string>>, std::less<>> by_base_;
};

// The namespace and key of a "<prefix><namespace>.<key>" header: the rest after `prefix` split at
// its first "." (the key may hold further dots). None when the header lacks the prefix or the dot.
// Either part may be empty; callers decide whether that is usable.
std::optional<std::pair<std::string, std::string>> split_metafield_column(std::string_view header,
                                                                          std::string_view prefix);

inline constexpr std::string_view kProductMetafieldPrefix = "metafields.";
inline constexpr std::string_view kVariantMetafieldPrefix = "variantMetafields.";

// Copies a fixed row of the column tables into an owned path.
KeyPath product_path(const std::vector<std::string_view>& segments);

// The headers a product export records: the chosen ones, plus "variantsCount" after them when the
// export has variants and it was not chosen. An import can only replace a product's variant list
// safely when the file shows how many variants the product had.
std::vector<std::string> recorded_headers(std::vector<std::string> headers, bool include_variants);

// The column specs of a product export's recorded headers, in header order; headers with no path
// are left out. Product metafield headers and variant metafield headers each take their aliases
// from their own MetafieldAliases, in header order (they sit at different levels of the record).
std::vector<ColumnSpec> reconstruct_columns(const std::vector<std::string>& headers, bool include_variants);

}  // namespace velmorada::csv
