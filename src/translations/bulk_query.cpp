/*
 * Joins three fixed pieces of query text around a resource type, a locale and, when there is one,
 * a market id. The two checks run before any text is put together, so a bad value comes back as a
 * failure and not as a partial query. Nothing is kept between calls.
 */
#include "translations/bulk_query.hpp"

#include <algorithm>

#include "graphql/text.hpp"

namespace velmorada::translations {
namespace {

// Each piece stops exactly where a value goes in. kContent and kTail both open with the ")" that
// closes the argument list before them, so an extra argument must be added before kTail.
constexpr std::string_view kHead = "{\n  translatableResources(resourceType: ";
constexpr std::string_view kContent =
    ") {\n    edges {\n      node {\n        resourceId\n        translatableContent {\n          key\n"
    "          value\n          digest\n          locale\n          type\n        }\n        translations(locale: ";
constexpr std::string_view kTail =
    ") {\n          key\n          value\n          locale\n          outdated\n          updatedAt\n"
    "          market { id name }\n        }\n      }\n    }\n  }\n}";

}  // namespace

bool is_translatable_resource_type(std::string_view value) {
  return std::find(kTranslatableResourceTypes.begin(), kTranslatableResourceTypes.end(), value) !=
         kTranslatableResourceTypes.end();
}

bool is_locale_code(std::string_view value) {
  // all_of is true for an empty range, so without this line an empty value would pass as a locale
  // code.
  if (value.empty()) return false;
  return std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

Result<std::string> build_bulk_query(std::string_view resource_type, std::string_view target_locale,
                                     const std::optional<std::string>& market_id) {
  if (!is_translatable_resource_type(resource_type))
    return fail("Unknown translatable resource type " + graphql::quote(resource_type) +
                " (expected one of the store's resource types, such as PRODUCT or COLLECTION)");
  if (target_locale.empty()) return fail("No target locale given for the translations export");
  if (!is_locale_code(target_locale))
    return fail("Invalid target locale " + graphql::quote(target_locale) +
                " (a locale code is made of letters, digits and hyphens, such as fr or pt-BR)");

  std::string q;
  // The type is written bare, as a GraphQL enum value must be, so only the exact match against the
  // list keeps other text out.
  q.append(kHead).append(resource_type).append(kContent);
  q.append(graphql::quote(target_locale));
  if (market_id) q.append(", marketId: ").append(graphql::quote(*market_id));
  q.append(kTail);
  return q;
}

}  // namespace velmorada::translations
