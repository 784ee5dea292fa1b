/*
 * Registers each native record struct with one TypeScriptWriter and returns the writer's text
 * between a fixed header and a constant array of the two refused-token texts. It takes no input
 * and touches no file; the velmorada-records-ts tool prints or saves the string. The add calls
 * name each struct as a template argument, so the header declaring a newly listed struct has to be
 * included here too.
 */
#include "support/interface_records.hpp"

#include "commands/collection_membership.hpp"
#include "commands/connect.hpp"
#include "commands/inspect.hpp"
#include "commands/metaobjects.hpp"
#include "commands/translations.hpp"
#include "error/shopify_error.hpp"
#include "import_plan/media.hpp"
#include "import_plan/membership.hpp"
#include "import_plan/metafield_coerce.hpp"
#include "import_plan/plan_records.hpp"
#include "import_plan/store_filled.hpp"
#include "records/job_meta.hpp"
#include "records/records.hpp"
#include "translations/facets.hpp"
#include "translations/filter.hpp"
#include "translations/import_plan_core.hpp"
#include "wire/record_ts.hpp"

namespace velmorada::testing {

std::string interface_records_ts() {
  // One writer gathers all the records, and its text is read once, in the return below, so a new
  // record has to be added before that point.
  wire::TypeScriptWriter ts;
  // Store connection.
  ts.add<commands::connect::Redirect>();
  ts.add<records::StoreDetails>();
  // Definitions and reference data.
  ts.add<records::MetafieldDefinition>();
  ts.add<commands::metaobjects::MetaobjectDefinitionSummary>();
  ts.add<commands::metaobjects::MetaobjectEntry>();
  ts.add<records::MarketSummary>();
  ts.add<records::CategoryResolution>();
  // Product lookups.
  ts.add<records::ProductPreview>();
  ts.add<records::HandleResolution>();
  ts.add<records::VariantProduct>();
  ts.add<records::ProductVariants>();
  ts.add<import_plan::StoreMedia>();
  ts.add<import_plan::ProductMedia>();
  // Bulk operations and their results.
  ts.add<records::BulkOperationDetails>();
  ts.add<commands::inspect::BulkResultSummary>();
  // Import plans.
  ts.add<import_plan::MetaobjectLabelRow>();
  ts.add<import_plan::ImportPlan>();
  ts.add<import_plan::StoreMembers>();
  ts.add<import_plan::CollectionImportPlan>();
  ts.add<import_plan::FilledColumns>();
  ts.add<commands::collection_membership::MembershipApplyResult>();
  // Translations.
  ts.add<records::ShopLocale>();
  ts.add<records::TranslatableResourcesPage>();
  ts.add<commands::translations::TranslationInput>();
  ts.add<translations::TranslationDownloadFacets>();
  ts.add<translations::TranslationDownloadFilter>();
  ts.add<translations::TranslationImportPlan>();
  // The texts are plain: no quote or backslash to escape.
  auto quoted = [](std::string_view text) { return "  \"" + std::string(text) + "\",\n"; };
  // Everything in this expression lands in the generated file, header comment included, so
  // rewording it changes the output. The two texts come from the native constants, which keeps the
  // interface's copies equal to them after regeneration. Each quoted line ends in a comma, the
  // last one too, which a TypeScript array allows.
  return "// Written by scripts/gen-records.sh from the record tables beside the native structs; do not\n"
         "// edit. The JSON form of every record the interface exchanges with the native commands.\n\n" +
         ts.text() +
         "\n// The whole failure texts of a store that refused the token (HTTP 401 and 403).\n"
         "export const REJECTED_TOKEN_TEXTS: readonly string[] = [\n" +
         quoted(kRejectedTokenText) + quoted(kMissingScopesText) + "];\n";
}

}  // namespace velmorada::testing
