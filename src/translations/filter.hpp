#pragma once
// The user's choice in the download dialog: which fields, statuses and markets to write. An empty
// list does not restrict; values match as exact bytes.
#include <string>
#include <string_view>
#include <vector>

#include "wire/record.hpp"

namespace velmorada::translations {

struct TranslationDownloadFilter {
  std::vector<std::string> fields;
  std::vector<std::string> statuses;
  std::vector<std::string> markets;
};

// Read as {fields, statuses, markets}: all three required lists of texts, other keys ignored.
constexpr auto record_table(wire::Tag<TranslationDownloadFilter>) {
  using R = TranslationDownloadFilter;
  return wire::table<R>("TranslationDownloadFilter", wire::field("fields", &R::fields),
                        wire::field("statuses", &R::statuses), wire::field("markets", &R::markets));
}

bool row_passes(const TranslationDownloadFilter& filter, std::string_view field, std::string_view status,
                std::string_view market);

// The log form: TranslationDownloadFilter { fields: ["a"], statuses: [], markets: [] }.
std::string debug_form(const TranslationDownloadFilter& filter);

}  // namespace velmorada::translations
