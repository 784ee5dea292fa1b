/*
 * Reads nine named arguments from the command call, stops with the argument error if reading them
 * fails, and otherwise passes them in one aggregate to the import_plan core, whose result is
 * returned as JSON.
 */
#include "commands/collection_import_plan.hpp"

#include "import_plan/arg_readers.hpp"

namespace velmorada::commands::collection_import_plan {

// The subsystem this command family answers for.
using namespace velmorada::import_plan;

Result<Json> build_collection_import_plan(const args::Args& args, app::App&) {
  auto read = args::read_all(
      args.text_list("headers"), args.get("rows", import_plan::read_row_views),
      args.get("collectionMetafieldDefs", import_plan::read_definitions),
      args.get("productDefs", import_plan::read_definitions), args.get("variantDefs", import_plan::read_definitions),
      args.get("metaobjectLabels", import_plan::read_label_rows), args.get("productHandles", import_plan::read_handles),
      args.opt("collectionMembers", import_plan::read_store_members),
      args.opt_own("storeFilled", import_plan::ReadFilledTable{}));
  if (!read) return std::unexpected(std::move(read.error()));
  // The names bind by position, so their order must follow the read_all call above. These locals
  // own the data, and the core gets a plain pointer into store_filled, null when `storeFilled` was
  // not given.
  auto [headers, rows, collection_defs, product_defs, variant_defs, labels, handles, store_members, store_filled] =
      std::move(*read);
  return wire::to_json(
      build_collection_import_plan_core({headers, rows, collection_defs, product_defs, variant_defs, labels, handles,
                                         store_members, store_filled ? &*store_filled : nullptr}));
}

}  // namespace velmorada::commands::collection_import_plan
