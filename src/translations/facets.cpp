/*
 * Counts rows by their combination of field, status and market. Each distinct string gets a small
 * number in order of first appearance, so a tally key is three integers. Parsed resources and raw
 * lines both end in add_row, and separate counters can be joined with merge. finish() replaces
 * those numbers with positions in sorted name lists, so the result does not depend on the order of
 * counting.
 */
#include "translations/facets.hpp"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>

namespace velmorada::translations {
namespace {

// The names in ascending byte order, and for each first-appearance number its sorted position.
template <class Map>
std::pair<std::vector<std::string>, std::vector<std::uint32_t>> sorted_positions(const Map& names) {
  std::vector<std::pair<std::string_view, std::uint32_t>> by_name(names.begin(), names.end());
  std::sort(by_name.begin(), by_name.end());
  std::vector<std::string> sorted;
  // Indexed by number, which needs the numbers to run from 0 without gaps. With "title" as 0 and
  // "body" as 1, sorted is {"body", "title"} and position is {1, 0}.
  std::vector<std::uint32_t> position(names.size());
  sorted.reserve(names.size());
  for (const auto& [name, id] : by_name) {
    position[id] = static_cast<std::uint32_t>(sorted.size());
    sorted.emplace_back(name);
  }
  return {std::move(sorted), std::move(position)};
}

}  // namespace

// Looks in a small table of recent values before the map. The slot comes from the length, last
// byte and middle byte: "title" gives 35 + 101 + 116 = 252, taken modulo the table size. Values
// that share a slot merely displace each other, since the text is compared too.
std::uint32_t FacetCounter::intern(Names& names, std::string_view value) {
  const std::size_t mix = value.empty() ? 0
                                        : value.size() * 7 + static_cast<unsigned char>(value.back()) +
                                              static_cast<unsigned char>(value[value.size() / 2]);
  Recent& slot = names.recent[mix % names.recent.size()];
  // The held flag tells an unused slot from one that holds the empty string, which would otherwise
  // match with a number it was not given.
  if (slot.held && slot.text == value) return slot.id;
  std::uint32_t id;
  if (auto it = names.ids.find(value); it != names.ids.end()) {
    id = it->second;
  } else {
    // The size before the insertion is the next free number, which keeps the numbering gapless.
    id = static_cast<std::uint32_t>(names.ids.size());
    names.ids.emplace(std::string(value), id);
  }
  slot.text.assign(value);
  slot.id = id;
  slot.held = true;
  return id;
}

void FacetCounter::add_row(std::string_view field, std::string_view status, std::string_view market) {
  ++counts_[Key{intern(fields_, field), intern(statuses_, status), intern(markets_, market)}];
  ++rows_;
}

void FacetCounter::add_resource(const ParsedResource& resource, const std::optional<std::string>& market_name) {
  for (const auto& content : resource.contents) {
    TranslationRow row = translation_row(resource, content, market_name);
    add_row(row.field, row.status, row.market);
  }
}

void FacetCounter::add_line(std::string_view line, const std::optional<std::string>& market_name) {
  // A line the row reader turns down adds nothing to the counts.
  if (!line_reader_.read(line, market_name, line_rows_)) return;
  for (const RowFacet& row : line_rows_) add_row(row.field, row.status, row.market);
}

// Numbers mean something only within their own counter: a field may be 0 here and 3 in the other.
// The other's maps are therefore turned into tables from number to name, and each name is interned
// here before its count is added.
void FacetCounter::merge(const FacetCounter& other) {
  auto names_of = [](const Interned& names) {
    std::vector<std::string_view> by_id(names.size());
    for (const auto& [name, id] : names) by_id[id] = name;
    return by_id;
  };
  const auto fields = names_of(other.fields_.ids), statuses = names_of(other.statuses_.ids),
             markets = names_of(other.markets_.ids);
  for (const auto& [key, n] : other.counts_)
    counts_[Key{intern(fields_, fields[key.field]), intern(statuses_, statuses[key.status]),
                intern(markets_, markets[key.market])}] += n;
  rows_ += other.rows_;
}

TranslationDownloadFacets FacetCounter::finish() const {
  TranslationDownloadFacets out;
  auto [fields, field_pos] = sorted_positions(fields_.ids);
  auto [statuses, status_pos] = sorted_positions(statuses_.ids);
  auto [markets, market_pos] = sorted_positions(markets_.ids);
  out.fields = std::move(fields);
  out.statuses = std::move(statuses);
  out.markets = std::move(markets);
  out.row_count = rows_;
  out.combos.reserve(counts_.size());
  for (const auto& [key, n] : counts_)
    out.combos.push_back({field_pos[key.field], status_pos[key.status], market_pos[key.market], n});
  // Positions are unique for each name and keys are distinct, so no two combos tie and the order
  // is fully determined.
  std::sort(out.combos.begin(), out.combos.end(), [](const FacetCombo& a, const FacetCombo& b) {
    return std::tie(a.field, a.status, a.market) < std::tie(b.field, b.status, b.market);
  });
  return out;
}

TranslationDownloadFacets derive_facets(const std::vector<ParsedResource>& resources,
                                        const std::optional<std::string>& market_name) {
  FacetCounter counter;
  for (const auto& r : resources) counter.add_resource(r, market_name);
  return counter.finish();
}

}  // namespace velmorada::translations
