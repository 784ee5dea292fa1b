/*
 * Decides whether one row passes the user's filter and renders that filter as text for the log.
 * The three lists are independent: an empty one lets everything through, and a row must pass all
 * of them.
 */
#include "translations/filter.hpp"

#include <algorithm>

#include "log/log.hpp"

namespace velmorada::translations {
namespace {

// The emptiness test is what makes an empty list unrestricted; the search alone would reject every
// value.
bool allows(const std::vector<std::string>& list, std::string_view value) {
  return list.empty() || std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

bool row_passes(const TranslationDownloadFilter& filter, std::string_view field, std::string_view status,
                std::string_view market) {
  return allows(filter.fields, field) && allows(filter.statuses, status) && allows(filter.markets, market);
}

std::string debug_form(const TranslationDownloadFilter& filter) {
  return "TranslationDownloadFilter { fields: " + log::quoted_list(filter.fields) +
         ", statuses: " + log::quoted_list(filter.statuses) + ", markets: " + log::quoted_list(filter.markets) + " }";
}

}  // namespace velmorada::translations
