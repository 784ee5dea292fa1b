#pragma once
// The filter facets of a translations export: the distinct fields, statuses and markets of its
// rows, and how many rows each (field, status, market) combination has. Built row by row, so a
// large export is counted without holding its rows.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "translations/rows.hpp"
#include "wire/record.hpp"

namespace velmorada::translations {

// Positions into the facet lists. They are plain unsigned numbers, so a list of more than 65,535
// distinct values (a theme with that many keys) still gets exact positions and counts.
struct FacetCombo {
  std::uint32_t field = 0;
  std::uint32_t status = 0;
  std::uint32_t market = 0;
  std::uint64_t n = 0;
  bool operator==(const FacetCombo&) const = default;
};

constexpr auto record_table(wire::Tag<FacetCombo>) {
  using R = FacetCombo;
  return wire::table<R>("FacetCombo", wire::field("field", &R::field), wire::field("status", &R::status),
                        wire::field("market", &R::market), wire::field("n", &R::n));
}

struct TranslationDownloadFacets {
  std::vector<std::string> fields;    // ascending by bytes
  std::vector<std::string> statuses;  // ascending by bytes
  std::vector<std::string> markets;   // ascending by bytes
  std::uint64_t row_count = 0;
  std::vector<FacetCombo> combos;  // ascending by (field, status, market)
  bool operator==(const TranslationDownloadFacets&) const = default;
};

constexpr auto record_table(wire::Tag<TranslationDownloadFacets>) {
  using R = TranslationDownloadFacets;
  return wire::table<R>("TranslationDownloadFacets", wire::field("fields", &R::fields),
                        wire::field("statuses", &R::statuses), wire::field("markets", &R::markets),
                        wire::field("rowCount", &R::row_count), wire::field("combos", &R::combos));
}

class FacetCounter {
 public:
  void add_row(std::string_view field, std::string_view status, std::string_view market);
  // Every row of one resource.
  void add_resource(const ParsedResource& resource, const std::optional<std::string>& market_name);
  // Every row of one result line, read as RowFacetReader reads it (the line must be valid UTF-8,
  // as the cache reader checks it); a line that gives no resource adds none. The download's
  // workers and the count of a reused cache both count their lines here.
  void add_line(std::string_view line, const std::optional<std::string>& market_name);
  // Adds the rows `other` counted (those of other lines, in any order).
  void merge(const FacetCounter& other);
  TranslationDownloadFacets finish() const;

 private:
  // Every row looks up three names and one combination, so these are hashed: the order the
  // answer needs is made once, in finish().
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // A distinct value and its number in order of first appearance.
  using Interned = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;
  // Rows mostly repeat a field, status and market met a row or a few before, so the last names
  // met are kept in a few slots picked by a cheap mix of the text: one comparison with a slot
  // then spares hashing the whole text.
  struct Recent {
    std::string text;
    std::uint32_t id = 0;
    bool held = false;
  };
  struct Names {
    Interned ids;
    std::array<Recent, 16> recent;
  };
  static std::uint32_t intern(Names& names, std::string_view value);

  // The first-appearance numbers of one (field, status, market) combination.
  struct Key {
    std::uint32_t field, status, market;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::uint64_t>{}((std::uint64_t{k.field} << 32 | k.status) * 0x9E3779B97F4A7C15ULL ^ k.market);
    }
  };

  Names fields_, statuses_, markets_;
  std::unordered_map<Key, std::uint64_t, KeyHash> counts_;
  std::uint64_t rows_ = 0;
  // add_line's reader and its rows, kept so their memory is reused from line to line.
  RowFacetReader line_reader_;
  std::vector<RowFacet> line_rows_;
};

// The facets of every row of `resources`, using the operation's market name. Pure.
TranslationDownloadFacets derive_facets(const std::vector<ParsedResource>& resources,
                                        const std::optional<std::string>& market_name);

}  // namespace velmorada::translations
