#include "dispatch/command_table.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "commands/bulk.hpp"
#include "commands/categories.hpp"
#include "commands/collection_import_plan.hpp"
#include "commands/collection_membership.hpp"
#include "commands/collections.hpp"
#include "commands/connect.hpp"
#include "commands/download.hpp"
#include "commands/export.hpp"
#include "commands/filled_columns.hpp"
#include "commands/image_probe.hpp"
#include "commands/import.hpp"
#include "commands/import_plan.hpp"
#include "commands/inspect.hpp"
#include "commands/inspect_shop.hpp"
#include "commands/markets.hpp"
#include "commands/metafields.hpp"
#include "commands/metaobjects.hpp"
#include "commands/product_resolution.hpp"
#include "commands/products.hpp"
#include "commands/secrets.hpp"
#include "commands/translation_import_plan.hpp"
#include "commands/translations.hpp"
#include "commands/translations_bulk.hpp"
#include "commands/verify.hpp"

namespace velmorada::dispatch {
namespace {

// The command table, in registration order. The two import planners run on a thread of their own
// like the async commands, though nothing in them waits: a plan of a few hundred thousand rows
// takes seconds, and on the event-loop thread it would freeze the window.
const std::array<CommandEntry, 41> kCommands{{
    {"verify_store", false, commands::verify::verify_store},
    {"get_bulk_operations", false, commands::bulk::get_bulk_operations},
    {"get_product_metafield_definitions", false, commands::metafields::get_product_metafield_definitions},
    {"get_collection_metafield_definitions", false, commands::metafields::get_collection_metafield_definitions},
    {"get_variant_metafield_definitions", false, commands::metafields::get_variant_metafield_definitions},
    {"search_products", false, commands::products::search_products},
    {"resolve_product_handles", false, commands::products::resolve_product_handles},
    {"resolve_variant_products", false, commands::products::resolve_variant_products},
    {"resolve_product_variants", false, commands::products::resolve_product_variants},
    {"resolve_product_media", false, commands::products::resolve_product_media},
    {"connect_shopify", false, commands::connect::connect_shopify},
    {"cancel_connect", true, commands::connect::cancel_connect},
    {"save_token", true, commands::secrets::save_token},
    {"load_token", true, commands::secrets::load_token},
    {"load_all_tokens", true, commands::secrets::load_all_tokens},
    {"delete_token", true, commands::secrets::delete_token},
    {"start_bulk_collection_export", false, commands::collections::start_bulk_collection_export},
    {"start_bulk_export", false, commands::exports::start_bulk_export},
    {"start_bulk_import", false, commands::imports::start_bulk_import},
    {"build_collection_import_plan", false, commands::collection_import_plan::build_collection_import_plan},
    {"build_import_plan", false, commands::import_plan::build_import_plan, true},
    {"build_translation_import_plan", false, commands::translation_import_plan::build_translation_import_plan},
    {"download_bulk_csv", false, commands::download::download_bulk_csv},
    {"inspect_bulk_result", false, commands::inspect::inspect_bulk_result},
    {"list_metaobject_definitions", false, commands::metaobjects::list_metaobject_definitions},
    {"list_markets", false, commands::markets::list_markets},
    {"fetch_metaobjects", false, commands::metaobjects::fetch_metaobjects},
    {"cancel_bulk_operation", false, commands::bulk::cancel_bulk_operation},
    {"list_shop_locales", false, commands::translations::list_shop_locales},
    {"fetch_translatable_resources", false, commands::translations::fetch_translatable_resources},
    {"register_translations", false, commands::translations::register_translations},
    {"remove_translations", false, commands::translations::remove_translations},
    {"get_access_scopes", false, commands::inspect_shop::get_access_scopes},
    {"start_translations_bulk_export", false, commands::translations_bulk::start_translations_bulk_export},
    {"prepare_translations_download", false, commands::translations_bulk::prepare_translations_download},
    {"write_translations_csv_filtered", false, commands::translations_bulk::write_translations_csv_filtered},
    {"resolve_taxonomy_categories", false, commands::categories::resolve_taxonomy_categories},
    {"probe_max_image_count", false, commands::image_probe::probe_max_image_count},
    {"read_collection_members", false, commands::collection_membership::read_collection_members},
    {"apply_collection_membership", false, commands::collection_membership::apply_collection_membership},
    {"resolve_filled_columns", false, commands::filled_columns::resolve_filled_columns},
}};

// The shortest and longest command names, so a name of any other length is refused without comparing.
constexpr std::pair<std::size_t, std::size_t> name_length_bounds() {
  std::size_t shortest = kCommands.front().name.size(), longest = shortest;
  for (const auto& e : kCommands) {
    shortest = std::min(shortest, e.name.size());
    longest = std::max(longest, e.name.size());
  }
  return {shortest, longest};
}
constexpr auto kNameLengths = name_length_bounds();

}  // namespace

const CommandEntry* find_command(std::string_view name) {
  if (name.size() < kNameLengths.first || name.size() > kNameLengths.second) return nullptr;
  for (const auto& e : kCommands)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace velmorada::dispatch
