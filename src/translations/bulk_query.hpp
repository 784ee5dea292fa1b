#pragma once
// The bulk query of a translations export. The resource type, the locale and the market id are
// written into the query text itself (a bulk query takes no variables), so each is checked or
// quoted first: no value can add to or change the query.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "error/error.hpp"

namespace velmorada::translations {

// The platform's TranslatableResourceType values (Admin API 2026-04).
inline constexpr std::array<std::string_view, 30> kTranslatableResourceTypes{
    "ARTICLE",
    "ARTICLE_IMAGE",
    "BLOG",
    "COLLECTION",
    "COLLECTION_IMAGE",
    "DELIVERY_METHOD_DEFINITION",
    "EMAIL_TEMPLATE",
    "FILTER",
    "LINK",
    "MEDIA_IMAGE",
    "MENU",
    "METAFIELD",
    "METAOBJECT",
    "ONLINE_STORE_THEME",
    "ONLINE_STORE_THEME_APP_EMBED",
    "ONLINE_STORE_THEME_JSON_TEMPLATE",
    "ONLINE_STORE_THEME_LOCALE_CONTENT",
    "ONLINE_STORE_THEME_SECTION_GROUP",
    "ONLINE_STORE_THEME_SETTINGS_CATEGORY",
    "ONLINE_STORE_THEME_SETTINGS_DATA_SECTIONS",
    "PACKING_SLIP_TEMPLATE",
    "PAGE",
    "PAYMENT_GATEWAY",
    "PRODUCT",
    "PRODUCT_OPTION",
    "PRODUCT_OPTION_VALUE",
    "SELLING_PLAN",
    "SELLING_PLAN_GROUP",
    "SHOP",
    "SHOP_POLICY"};

bool is_translatable_resource_type(std::string_view value);
// A locale code as the platform writes them: ASCII letters, digits and hyphens ("fr", "pt-BR", "es-419").
bool is_locale_code(std::string_view value);

// The selection, without an operation keyword, that reads every resource of `resource_type` with
// its translatable content and its translations into `target_locale`, only those of the market
// when `market_id` is given. Fails with a text for the user when the type is not one of the
// platform's values or the locale is empty or not a locale code.
Result<std::string> build_bulk_query(std::string_view resource_type, std::string_view target_locale,
                                     const std::optional<std::string>& market_id);

}  // namespace velmorada::translations
