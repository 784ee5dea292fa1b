/*
 * Maps each command name to the function that runs it and finds the entry for a requested name.
 * Both dispatch overloads call find_command first: null makes them return false with nothing run,
 * otherwise the entry's sync flag decides between the calling thread and a detached one. The
 * function then answers with Json or with text it wrote itself. The sync entries are
 * cancel_connect and the four token commands; only build_import_plan sets reads_text, and the
 * three plan builders are marked large. The table has static storage, which matters because a
 * detached thread keeps a reference to its entry.
 */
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

// The command table, in registration order, each command with its signature. The two import
// planners run on a thread of their own like the async commands, though nothing in them waits: a
// plan of a few hundred thousand rows takes seconds, and on the event-loop thread it would freeze
// the window.
const std::array<CommandEntry, 41> kCommands{{
    {"verify_store", false, commands::verify::verify_store, {"domain: string; token: string", "StoreDetails"}},
    {"get_bulk_operations",
     false,
     commands::bulk::get_bulk_operations,
     {"domain: string; token: string", "BulkOperationDetails[]"}},
    {"get_product_metafield_definitions",
     false,
     commands::metafields::get_product_metafield_definitions,
     {"domain: string; token: string", "MetafieldDefinition[]"}},
    {"get_collection_metafield_definitions",
     false,
     commands::metafields::get_collection_metafield_definitions,
     {"domain: string; token: string", "MetafieldDefinition[]"}},
    {"get_variant_metafield_definitions",
     false,
     commands::metafields::get_variant_metafield_definitions,
     {"domain: string; token: string", "MetafieldDefinition[]"}},
    {"search_products",
     false,
     commands::products::search_products,
     {"domain: string; token: string; query: string; first?: number; includeVariants?: boolean; "
      "includeVariantMetafields?: boolean",
      "ProductPreview[]"}},
    {"resolve_product_handles",
     false,
     commands::products::resolve_product_handles,
     {"domain: string; token: string; handles: string[]", "HandleResolution[]"}},
    {"resolve_variant_products",
     false,
     commands::products::resolve_variant_products,
     {"domain: string; token: string; variantGids: string[]", "VariantProduct[]"}},
    {"resolve_product_variants",
     false,
     commands::products::resolve_product_variants,
     {"domain: string; token: string; productGids: string[]", "ProductVariants[]"}},
    {"resolve_product_media",
     false,
     commands::products::resolve_product_media,
     {"domain: string; token: string; productGids: string[]", "ProductMedia[]"}},
    {"connect_shopify", false, commands::connect::connect_shopify, {"shop: string", "ShopifyCreds"}},
    {"cancel_connect", true, commands::connect::cancel_connect, {"", "null"}},
    {"save_token", true, commands::secrets::save_token, {"storeId: string; token: string", "null"}},
    {"load_token", true, commands::secrets::load_token, {"storeId: string", "string | null"}},
    {"load_all_tokens", true, commands::secrets::load_all_tokens, {"", "TokenMap"}},
    {"delete_token", true, commands::secrets::delete_token, {"storeId: string", "null"}},
    {"start_bulk_collection_export",
     false,
     commands::collections::start_bulk_collection_export,
     {"domain: string; token: string; includeRowHash: boolean; columns: string[]; collectionType: string; filterQuery: "
      "string",
      "BulkOperationDetails"}},
    {"start_bulk_export",
     false,
     commands::exports::start_bulk_export,
     {"domain: string; token: string; shopifyQuery: string; columns: string[]; includeVariants: boolean; "
      "includeRowHash: boolean",
      "BulkOperationDetails"}},
    {"start_bulk_import",
     false,
     commands::imports::start_bulk_import,
     {"domain: string; token: string; mutationString: string; jsonlContent: string; meta?: JobMeta | null",
      "BulkOperationDetails"}},
    {"build_collection_import_plan",
     false,
     commands::collection_import_plan::build_collection_import_plan,
     {.args = "headers: string[]; rows: string[][]; collectionMetafieldDefs: MetafieldDefinition[]; productDefs: "
              "MetafieldDefinition[]; variantDefs: MetafieldDefinition[]; metaobjectLabels: MetaobjectLabelRow[]; "
              "productHandles: HandleResolution[]; collectionMembers?: StoreMembers[]; storeFilled?: FilledColumns[]",
      .answer = "CollectionImportPlan",
      .large = true}},
    {"build_import_plan",
     false,
     commands::import_plan::build_import_plan,
     {.args = "headers: string[]; rows: string[][]; productMetafieldDefs: MetafieldDefinition[]; variantMetafieldDefs: "
              "MetafieldDefinition[]; metaobjectLabels: MetaobjectLabelRow[]; categoryLabels: CategoryResolution[]; "
              "variantProducts: VariantProduct[]; productVariants?: ProductVariants[]; productMedia?: ProductMedia[]; "
              "storeFilled?: FilledColumns[]",
      .answer = "ImportPlan",
      .large = true},
     true},
    {"build_translation_import_plan",
     false,
     commands::translation_import_plan::build_translation_import_plan,
     {.args = "domain: string; token: string; resourceType: string; targetLocale: string; headers: string[]; rows: "
              "string[][]",
      .answer = "TranslationImportPlan",
      .large = true}},
    {"download_bulk_csv",
     false,
     commands::download::download_bulk_csv,
     {"url: string; destPath: string; opId: string; domain: string; token: string; storeId: string", "number"}},
    {"inspect_bulk_result", false, commands::inspect::inspect_bulk_result, {"url: string", "BulkResultSummary"}},
    {"list_metaobject_definitions",
     false,
     commands::metaobjects::list_metaobject_definitions,
     {"domain: string; token: string", "MetaobjectDefinitionSummary[]"}},
    {"list_markets", false, commands::markets::list_markets, {"domain: string; token: string", "MarketSummary[]"}},
    {"fetch_metaobjects",
     false,
     commands::metaobjects::fetch_metaobjects,
     {"domain: string; token: string; typeName: string", "MetaobjectEntry[]"}},
    {"cancel_bulk_operation",
     false,
     commands::bulk::cancel_bulk_operation,
     {"domain: string; token: string; opId: string", "BulkOperationDetails"}},
    {"list_shop_locales",
     false,
     commands::translations::list_shop_locales,
     {"domain: string; token: string", "ShopLocale[]"}},
    {"fetch_translatable_resources",
     false,
     commands::translations::fetch_translatable_resources,
     {"domain: string; token: string; resourceType: string; targetLocale: string; first?: number; afterCursor?: string "
      "| null",
      "TranslatableResourcesPage"}},
    {"register_translations",
     false,
     commands::translations::register_translations,
     {"domain: string; token: string; resourceId: string; translations: TranslationInput[]", "Translation[]"}},
    {"remove_translations",
     false,
     commands::translations::remove_translations,
     {"domain: string; token: string; resourceId: string; translationKeys: string[]; locales: string[]",
      "Translation[]"}},
    {"get_access_scopes",
     false,
     commands::inspect_shop::get_access_scopes,
     {"domain: string; token: string", "string[]"}},
    {"start_translations_bulk_export",
     false,
     commands::translations_bulk::start_translations_bulk_export,
     {"domain: string; token: string; resourceType: string; targetLocale: string; marketId?: string | null; "
      "marketName?: string | null",
      "BulkOperationDetails"}},
    {"prepare_translations_download",
     false,
     commands::translations_bulk::prepare_translations_download,
     {"url: string; opId: string; domain: string; token: string; resourceType: string; targetLocale: string; "
      "marketName?: string | null",
      "TranslationDownloadFacets"}},
    {"write_translations_csv_filtered",
     false,
     commands::translations_bulk::write_translations_csv_filtered,
     {"opId: string; destPath: string; domain: string; token: string; resourceType: string; targetLocale: string; "
      "marketName?: string | null; filter: TranslationDownloadFilter",
      "number"}},
    {"resolve_taxonomy_categories",
     false,
     commands::categories::resolve_taxonomy_categories,
     {"domain: string; token: string; names: string[]", "CategoryResolution[]"}},
    {"probe_max_image_count",
     false,
     commands::image_probe::probe_max_image_count,
     {"domain: string; token: string; filter: string", "number"}},
    {"read_collection_members",
     false,
     commands::collection_membership::read_collection_members,
     {"domain: string; token: string; collectionIds: string[]", "StoreMembers[]"}},
    {"apply_collection_membership",
     false,
     commands::collection_membership::apply_collection_membership,
     {"domain: string; token: string; membership: MembershipChange[]", "MembershipApplyResult"}},
    {"resolve_filled_columns",
     false,
     commands::filled_columns::resolve_filled_columns,
     {"domain: string; token: string; ownerGids: string[]", "FilledColumns[]"}},
}};

// The shortest and longest command names, so a name of any other length is refused without comparing.
constexpr std::pair<std::size_t, std::size_t> name_length_bounds() {
  // Both bounds start from the first entry, verify_store, so at 12. Starting the shortest at 0
  // would pin it there, and the lower check in find_command would then refuse nothing. front()
  // needs a table that is not empty.
  std::size_t shortest = kCommands.front().name.size(), longest = shortest;
  for (const auto& e : kCommands) {
    // Falls from 12 to 10 at save_token; no later name is shorter.
    shortest = std::min(shortest, e.name.size());
    // Rises from 12 to 19 at get_bulk_operations, to 33 at get_product_metafield_definitions and
    // to 36 at get_collection_metafield_definitions, where it stays.
    longest = std::max(longest, e.name.size());
  }
  // Shortest first, longest second. Both have the same type, so swapping them would still compile,
  // yet find_command would then refuse every name, since any length is either under 36 or over 10.
  return {shortest, longest};
}
// This is {10, 36} for the present entries. Because it is derived from the table, a command with a
// shorter or longer name widens the range without an edit here; a range written by hand could
// leave such a command in the table but out of find_command's reach.
constexpr auto kNameLengths = name_length_bounds();

}  // namespace

// Looks the name up by exact, case-sensitive comparison. The result points into the table itself,
// not at a copy, so the caller must not delete it and may keep it as long as the program runs; the
// dispatcher relies on this when it hands the entry to a detached thread by reference. Lookups
// only read the table, so several threads can make them at once without a lock. The name has to
// stay valid only during the call, as nothing here stores it.
const CommandEntry* find_command(std::string_view name) {
  // Both bounds are inclusive, so names of exactly 10 or 36 characters go on to the comparison. An
  // empty name has length 0 and is refused here. Passing shows only a possible length:
  // "verify_shop", with 11 characters, gets through and is refused after the loop has tried all
  // the entries.
  if (name.size() < kNameLengths.first || name.size() > kNameLengths.second) return nullptr;
  // The first entry with an equal name wins, so names must be unique: a second entry under the
  // same name would never be found here. The loop variable has to be a reference, since with a
  // copy the returned address would be that of a local that is gone.
  for (const auto& e : kCommands)
    if (e.name == name) return &e;
  // Null means an unknown name, not a failure: dispatch turns it into false without calling reply,
  // and its caller then answers with not_found_text.
  return nullptr;
}

// The array converts to a span over its own entries, so nothing is copied and the view stays valid
// for the whole program. These are the same objects find_command points to, and the const element
// type keeps callers from changing them.
std::span<const CommandEntry> command_table() { return kCommands; }

}  // namespace velmorada::dispatch
