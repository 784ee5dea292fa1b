#pragma once
// The user's choice in the download dialog: which fields, statuses and markets to write. An empty
// list does not restrict; values match as exact bytes.
#include <string>
#include <string_view>
#include <vector>

#include "wire/json_read.hpp"

namespace velmorada::translations {

struct TranslationDownloadFilter {
  std::vector<std::string> fields;
  std::vector<std::string> statuses;
  std::vector<std::string> markets;
};

// Reads {fields, statuses, markets}: all three required lists of texts, other keys ignored.
const wire::RecordSpec<TranslationDownloadFilter>& translation_download_filter_spec();

bool row_passes(const TranslationDownloadFilter& filter, std::string_view field, std::string_view status,
                std::string_view market);

// The log form: TranslationDownloadFilter { fields: ["a"], statuses: [], markets: [] }.
std::string debug_form(const TranslationDownloadFilter& filter);

}  // namespace velmorada::translations
