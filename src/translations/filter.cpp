#include "translations/filter.hpp"

#include <algorithm>

#include "log/log.hpp"

namespace velmorada::translations {
namespace {

bool allows(const std::vector<std::string>& list, std::string_view value) {
  return list.empty() || std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

const wire::RecordSpec<TranslationDownloadFilter>& translation_download_filter_spec() {
  static const auto spec = wire::RecordSpec<TranslationDownloadFilter>("TranslationDownloadFilter")
                               .required("fields", &TranslationDownloadFilter::fields, wire::read_string_list)
                               .required("statuses", &TranslationDownloadFilter::statuses, wire::read_string_list)
                               .required("markets", &TranslationDownloadFilter::markets, wire::read_string_list);
  return spec;
}

bool row_passes(const TranslationDownloadFilter& filter, std::string_view field, std::string_view status,
                std::string_view market) {
  return allows(filter.fields, field) && allows(filter.statuses, status) && allows(filter.markets, market);
}

std::string debug_form(const TranslationDownloadFilter& filter) {
  return "TranslationDownloadFilter { fields: " + log::quoted_list(filter.fields) +
         ", statuses: " + log::quoted_list(filter.statuses) + ", markets: " + log::quoted_list(filter.markets) + " }";
}

}  // namespace velmorada::translations
