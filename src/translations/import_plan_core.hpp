#pragma once
// The translation import plan without any request: the rows of an edited translations CSV, the
// live content digests and the shop's markets in, one bulk translationsRegister step out, with
// counters and lists that say what was left out and why.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "error/error.hpp"
#include "records/records.hpp"
#include "wire/record.hpp"

namespace velmorada::translations {

inline constexpr std::string_view kMutation =
    "mutation BulkTranslationsRegister($resourceId: ID!, $translations: [TranslationInput!]!) { "
    "translationsRegister(resourceId: $resourceId, translations: $translations) { userErrors { field message } "
    "translations { key locale } } }";

// Content key to text.
using ByKey = std::unordered_map<std::string, std::string>;

// One live resource: its full gid, per content key the digest of the current content, and the
// store's current translations into the target locale: those for all markets under "", a
// market's own under its id.
struct ResourceDigests {
  std::string resource_id;
  ByKey digests;
  std::unordered_map<std::string, ByKey> current = {};
};
// Keyed by the resource's short id.
using DigestMap = std::unordered_map<std::string, ResourceDigests>;

struct TranslationImportPlan {
  std::string jsonl;
  std::string mutation = std::string(kMutation);
  std::uint64_t line_count = 0;
  std::uint64_t resource_count = 0;
  std::uint64_t skipped_empty = 0;
  std::uint64_t skipped_rows = 0;
  // Rows whose "Locale" names another locale than the one being imported: never registered.
  std::uint64_t skipped_other_locale = 0;
  // Rows whose translation is already the store's current one for that key and market: sending it
  // again would mark an outdated translation up to date without anybody having reviewed it.
  std::uint64_t skipped_unchanged = 0;
  std::vector<std::string> unmatched_resources;
  std::vector<std::string> missing_digest_keys;
  std::vector<std::string> guard_warnings;
  bool operator==(const TranslationImportPlan&) const = default;
};

constexpr auto record_table(wire::Tag<TranslationImportPlan>) {
  using R = TranslationImportPlan;
  return wire::table<R>("TranslationImportPlan", wire::field("jsonl", &R::jsonl), wire::field("mutation", &R::mutation),
                        wire::field("lineCount", &R::line_count), wire::field("resourceCount", &R::resource_count),
                        wire::field("skippedEmpty", &R::skipped_empty), wire::field("skippedRows", &R::skipped_rows),
                        wire::field("skippedOtherLocale", &R::skipped_other_locale),
                        wire::field("skippedUnchanged", &R::skipped_unchanged),
                        wire::field("unmatchedResources", &R::unmatched_resources),
                        wire::field("missingDigestKeys", &R::missing_digest_keys),
                        wire::field("guardWarnings", &R::guard_warnings));
}

// The id without "gid://shopify/", then its part after the last "/".
std::string short_id_of(std::string_view gid);

// The id of the one market named exactly `name`, or why none is: none or several are named so. That
// text goes into the plan's guard warnings (and the row is skipped); the plan itself goes on.
Result<std::string> resolve_market_id(std::string_view name, const std::vector<records::MarketSummary>& markets);

// The ids of the markets the file's rows name, each once, in the order first named; names that
// do not resolve to one market are left out (the plan warns about them).
std::vector<std::string> named_market_ids(const std::vector<std::string>& headers,
                                          const std::vector<std::vector<std::string>>& rows,
                                          const std::vector<records::MarketSummary>& markets);

TranslationImportPlan build_translation_import_plan_core(const std::vector<std::string>& headers,
                                                         const std::vector<std::vector<std::string>>& rows,
                                                         std::string_view target_locale, const DigestMap& digests,
                                                         const std::vector<records::MarketSummary>& markets);

}  // namespace velmorada::translations
