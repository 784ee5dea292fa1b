/*
 * Turns the rows of an edited CSV into JSONL, one line per resource, in two passes. The first pass
 * checks each row, resolves its market and groups the survivors by resource; the second looks each
 * group up in the live digests and drops what is unknown or unchanged. Grouping has to finish
 * first, because rows of one resource need not be adjacent in the file. Data problems never abort
 * the plan: they end up in its counters, lists and warnings.
 */
#include "translations/import_plan_core.hpp"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "wire/casing.hpp"
#include "wire/json_write.hpp"
#include "wire/trim.hpp"

namespace velmorada::translations {
namespace {

constexpr std::string_view kGidPrefix = "gid://shopify/";
constexpr std::string_view kAllMarkets = "(all markets)";
constexpr std::string_view kMissingColumns =
    "CSV missing required columns ('Identification', 'Field', 'Translated content') \xE2\x80\x94 not a translations "
    "export";

// Lines are written with sorted keys at every depth: the plain (map-backed) value type sorts them.
using SortedJson = nlohmann::json;

// Header names are trimmed but matched case-sensitively, and the first of several equal headers
// wins.
std::optional<std::size_t> find_column(const std::vector<std::string>& headers, std::string_view name) {
  for (std::size_t i = 0; i < headers.size(); ++i)
    if (wire::trim(headers[i]) == name) return i;
  return std::nullopt;
}

// An absent column and a row too short to reach it both read as an empty cell, so callers can pass
// optional columns unchecked.
std::string cell(const std::vector<std::string>& row, std::optional<std::size_t> column) {
  if (!column || *column >= row.size()) return {};
  return wire::trim(row[*column]);
}

// The Identification value: trimmed, one leading apostrophe (which the export adds in front of
// numeric ids) removed, trimmed again.
std::string identification_of(const std::vector<std::string>& row, std::size_t column) {
  std::string id = cell(row, column);
  if (id.starts_with('\'')) id = wire::trim(std::string_view(id).substr(1));
  return id;
}

// Keeps each distinct text once: fifty rows naming the same unknown market give one warning.
void add_warning(std::vector<std::string>& warnings, std::string text) {
  for (const auto& w : warnings)
    if (w == text) return;
  warnings.push_back(std::move(text));
}

std::string other_locale_warning(std::uint64_t n, std::string_view target_locale) {
  return std::to_string(n) + (n == 1 ? " row left out because its" : " rows left out because their") +
         " Locale is not '" + std::string(target_locale) + "' (the locale chosen for this import)";
}

// A row that passed the first pass. No market_id means the translation applies to all markets.
struct Pending {
  std::string key;
  std::string value;
  std::string raw;  // the cell as the file holds it
  std::optional<std::string> market_id;
};

// A market cell that names no market (empty, or "(all markets)") gives none.
std::optional<std::string> market_name_of(const std::vector<std::string>& row, std::optional<std::size_t> column) {
  std::string market = cell(row, column);
  if (market.empty() || market == kAllMarkets) return std::nullopt;
  return market;
}

// Drops a CR only when an LF follows directly, so "a\r\nb" becomes "a\nb" while a lone CR stays.
std::string with_lf_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// The row holds the store's translation when the cell is it, as written or trimmed; a spreadsheet
// that saved the file with CR LF inside cells has not changed the text either.
bool is_current(const Pending& p, const ResourceDigests& live) {
  // The empty string is the key of the all-markets translations. A market without an entry does
  // not fall back to them, so a market row repeating the all-markets text is still sent.
  auto market = live.current.find(p.market_id.value_or(""));
  if (market == live.current.end()) return false;
  auto current = market->second.find(p.key);
  if (current == market->second.end()) return false;
  const std::string& store = current->second;
  // The store's text is never altered, only the cell is. If the store holds " Hallo", the trimmed
  // value differs but the raw cell matches.
  return p.value == store || p.raw == store || with_lf_line_ends(p.value) == store || with_lf_line_ends(p.raw) == store;
}

}  // namespace

std::string short_id_of(std::string_view gid) {
  if (gid.starts_with(kGidPrefix)) gid.remove_prefix(kGidPrefix.size());
  auto slash = gid.rfind('/');
  return std::string(slash == std::string_view::npos ? gid : gid.substr(slash + 1));
}

Result<std::string> resolve_market_id(std::string_view name, const std::vector<records::MarketSummary>& markets) {
  const records::MarketSummary* match = nullptr;
  std::size_t matches = 0;
  // The loop does not stop at the first hit, since a second market of the same name must make the
  // result ambiguous.
  for (const auto& m : markets)
    if (m.name == name) {
      match = &m;
      ++matches;
    }
  if (matches == 1) return match->id;
  if (matches == 0) return fail("Market '" + std::string(name) + "' not found in this shop's markets");
  return fail("Market '" + std::string(name) + "' is ambiguous (multiple markets share this name)");
}

std::vector<std::string> named_market_ids(const std::vector<std::string>& headers,
                                          const std::vector<std::vector<std::string>>& rows,
                                          const std::vector<records::MarketSummary>& markets) {
  std::vector<std::string> ids;
  auto market_col = find_column(headers, "Market");
  if (!market_col) return ids;
  for (const auto& row : rows)
    if (auto market = market_name_of(row, market_col))
      if (auto id = resolve_market_id(*market, markets); id && std::find(ids.begin(), ids.end(), *id) == ids.end())
        ids.push_back(std::move(*id));
  return ids;
}

TranslationImportPlan build_translation_import_plan_core(const std::vector<std::string>& headers,
                                                         const std::vector<std::vector<std::string>>& rows,
                                                         std::string_view target_locale, const DigestMap& digests,
                                                         const std::vector<records::MarketSummary>& markets) {
  TranslationImportPlan plan;
  auto id_col = find_column(headers, "Identification");
  auto field_col = find_column(headers, "Field");
  auto value_col = find_column(headers, "Translated content");
  // Only these three columns are required. Without them the plan carries just the warning and no
  // lines.
  if (!id_col || !field_col || !value_col) {
    plan.guard_warnings.emplace_back(kMissingColumns);
    return plan;
  }
  auto market_col = find_column(headers, "Market");
  auto locale_col = find_column(headers, "Locale");

  std::unordered_map<std::string, std::vector<Pending>> pending;
  std::vector<std::string> order;
  for (const auto& row : rows) {
    std::string id = identification_of(row, *id_col);
    std::string key = cell(row, field_col);
    std::string value = cell(row, value_col);
    // The value is tested before the id and key, so a row is counted once: an empty value with
    // both present is skipped_empty, any other gap is skipped_rows. It also precedes the locale
    // check, so an empty row of another locale counts as empty.
    if (value.empty()) {
      ++(!id.empty() && !key.empty() ? plan.skipped_empty : plan.skipped_rows);
      continue;
    }
    if (id.empty() || key.empty()) {
      ++plan.skipped_rows;
      continue;
    }
    // A row written for another locale must not be registered as this locale's translation.
    // An empty cell names no locale and counts as the target.
    if (std::string locale = cell(row, locale_col); !locale.empty() && !wire::ascii_iequals(locale, target_locale)) {
      ++plan.skipped_other_locale;
      continue;
    }
    std::optional<std::string> market_id;
    if (auto market = market_name_of(row, market_col)) {
      auto resolved = resolve_market_id(*market, markets);
      // A row dropped here raises no counter; the warning is its only trace.
      if (!resolved) {
        add_warning(plan.guard_warnings, resolved.error().display());
        continue;
      }
      market_id = std::move(*resolved);
    }
    // The map has no stable order, so `order` records each id on first insertion and fixes the
    // order of the output lines.
    auto [it, inserted] = pending.try_emplace(id);
    if (inserted) order.push_back(id);
    // Indexing the row directly is in bounds, because a non-empty value proves the cell exists.
    it->second.push_back({std::move(key), std::move(value), row[*value_col], std::move(market_id)});
  }
  if (plan.skipped_other_locale > 0)
    add_warning(plan.guard_warnings, other_locale_warning(plan.skipped_other_locale, target_locale));

  std::vector<std::string> lines;
  for (const auto& id : order) {
    auto live = digests.find(id);
    if (live == digests.end()) {
      plan.unmatched_resources.push_back(id);
      continue;
    }
    SortedJson translations = SortedJson::array();
    for (const auto& p : pending.at(id)) {
      auto digest = live->second.digests.find(p.key);
      // Without a digest for the key there is nothing to register against, so the row is listed as
      // "id/key" and the resource's other rows go on.
      if (digest == live->second.digests.end()) {
        plan.missing_digest_keys.push_back(id + "/" + p.key);
        continue;
      }
      if (is_current(p, live->second)) {
        ++plan.skipped_unchanged;
        continue;
      }
      SortedJson t = SortedJson::object();
      t["key"] = p.key;
      // The requested locale is written, not the cell's, which may differ in case: a "FR" cell
      // with target "fr" sends "fr".
      t["locale"] = std::string(target_locale);
      if (p.market_id) t["marketId"] = *p.market_id;
      t["translatableContentDigest"] = digest->second;
      t["value"] = p.value;
      translations.push_back(std::move(t));
    }
    // A resource whose rows were all dropped gets no line and is not counted.
    if (translations.empty()) continue;
    SortedJson line = SortedJson::object();
    line["resourceId"] = live->second.resource_id;
    line["translations"] = std::move(translations);
    lines.push_back(wire::write_json(line));
    ++plan.resource_count;
  }
  // Newlines go between lines only, so the text has no trailing newline and is empty when no line
  // was made.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) plan.jsonl += '\n';
    plan.jsonl += lines[i];
  }
  plan.line_count = lines.size();
  return plan;
}

}  // namespace velmorada::translations
