#include "commands/collection_import_plan.hpp"

#include "import_plan/arg_readers.hpp"

namespace velmorada::commands::collection_import_plan {

Result<Json> build_collection_import_plan(const Args& args, App&) {
  auto headers = args.text_list("headers");
  auto rows = args.get("rows", import_plan::read_row_views);
  auto collection_defs = args.get("collectionMetafieldDefs", import_plan::read_definitions);
  auto product_defs = args.get("productDefs", import_plan::read_definitions);
  auto variant_defs = args.get("variantDefs", import_plan::read_definitions);
  auto labels = args.get("metaobjectLabels", import_plan::read_label_rows);
  auto handles = args.get("productHandles", import_plan::read_handles);
  auto store_members = args.opt("collectionMembers", import_plan::read_store_members);
  return wire::to_json(build_collection_import_plan_core(
      {headers, rows, collection_defs, product_defs, variant_defs, labels, handles, store_members}));
}

}  // namespace velmorada::commands::collection_import_plan
