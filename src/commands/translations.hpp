#pragma once
// Live translation commands: the shop's locales, one page of translatable resources with their
// content digests and translations into one locale, and direct registering and removing of the
// translations of one resource. One request each; paging is the caller's.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "records/records.hpp"

namespace velmorada::commands::translations {

inline constexpr std::string_view kTarget = "velmorada_lib::commands::translations";

inline constexpr std::string_view kShopLocalesQuery =
    "query {\n    shopLocales {\n        locale\n        name\n        primary\n        published\n    }\n}";

inline constexpr std::string_view kResourcesQuery =
    "query Resources($type: TranslatableResourceType!, $first: Int!, $after: String, $locale: String!, $marketId: ID) "
    "{\n"
    "    translatableResources(resourceType: $type, first: $first, after: $after) {\n        edges {\n"
    "            node {\n                resourceId\n                translatableContent {\n"
    "                    key\n                    value\n                    digest\n                    locale\n"
    "                    type\n                }\n                translations(locale: $locale, marketId: $marketId) "
    "{\n"
    "                    key\n                    value\n                    locale\n                    outdated\n"
    "                    updatedAt\n                    market {\n                        id\n"
    "                    }\n                }\n            }\n        }\n        pageInfo {\n"
    "            endCursor\n            hasNextPage\n        }\n    }\n}";

inline constexpr std::string_view kRegisterMutation =
    "mutation Register($resourceId: ID!, $translations: [TranslationInput!]!) {\n"
    "    translationsRegister(resourceId: $resourceId, translations: $translations) {\n        translations {\n"
    "            key\n            value\n            locale\n            outdated\n            updatedAt\n"
    "        }\n        userErrors {\n            field\n            message\n        }\n    }\n}";

inline constexpr std::string_view kRemoveMutation =
    "mutation Remove($resourceId: ID!, $translationKeys: [String!]!, $locales: [String!]!) {\n"
    "    translationsRemove(resourceId: $resourceId, translationKeys: $translationKeys, locales: $locales) {\n"
    "        translations {\n            key\n            value\n            locale\n        }\n"
    "        userErrors {\n            field\n            message\n        }\n    }\n}";

inline constexpr int kDefaultPageSize = 50;
inline constexpr int kMaxPageSize = 250;

// One translation to register.
struct TranslationInput {
  std::string key;
  std::string value;
  std::string locale;
  std::string translatable_content_digest;
  std::optional<std::string> market_id;
};
// Read from the command's argument and written as the mutation's variables: all five keys,
// marketId null when there is no market.
constexpr auto record_table(wire::Tag<TranslationInput>) {
  using R = TranslationInput;
  return wire::table<R>("TranslationInput", wire::field("key", &R::key), wire::field("value", &R::value),
                        wire::field("locale", &R::locale),
                        wire::field("translatableContentDigest", &R::translatable_content_digest),
                        wire::field("marketId", &R::market_id));
}

// Readers of answers: elements that do not read are left out, the rest keep answer order.
std::vector<records::ShopLocale> read_shop_locales(const Json& list);
records::TranslatableResourcesPage read_resources_page(const Json& connection);
std::vector<records::Translation> read_translations(const Json& payload);
// The translationsRemove payload's entries select key, value and locale only: a removed
// translation is reported as not outdated and without an update time.
std::vector<records::Translation> read_removed_translations(const Json& payload);

// `first` none gives 50; a given value is held within 1..250.
int page_size(std::optional<std::int32_t> first);

// One page, inside the span fetch_translatable_resources; also used by the translation import plan.
// With a market, the translations are that market's own; without, those for all markets.
Result<records::TranslatableResourcesPage> fetch_translatable_resources(
    std::string_view domain, std::string token, std::string_view resource_type, std::string_view target_locale,
    std::optional<std::int32_t> first, const std::optional<std::string>& after_cursor,
    const std::optional<std::string>& market_id = std::nullopt);

// Commands.
Result<Json> list_shop_locales(const args::Args& args, app::App& app);
Result<Json> fetch_translatable_resources(const args::Args& args, app::App& app);
Result<Json> register_translations(const args::Args& args, app::App& app);
Result<Json> remove_translations(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::translations
