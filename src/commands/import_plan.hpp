#pragma once
// build_import_plan: an edited product CSV (headers and rows as the interface parsed them) and the
// store's reference data in, the reviewed import plan out. Synchronous and side-effect free.
#include "app.hpp"
#include "commands/args.hpp"
#include "error.hpp"
#include "import_plan/product_plan.hpp"

namespace velmorada::commands::import_plan {

// The subsystem this command family answers for.
using namespace velmorada::import_plan;

ImportPlan build_import_plan(const Headers& headers, const Rows& rows,
                             const std::vector<models::MetafieldDefinition>& product_defs,
                             const std::vector<models::MetafieldDefinition>& variant_defs,
                             const std::vector<import_plan::MetaobjectLabelRow>& labels,
                             const std::vector<models::CategoryResolution>& categories,
                             const std::vector<models::VariantProduct>& variant_products,
                             const std::optional<std::vector<models::ProductVariants>>& product_variants,
                             const std::optional<std::vector<import_plan::ProductMedia>>& product_media,
                             const std::optional<FilledTable>& store_filled);

Result<Json> build_import_plan_command(const Args& args, App& app);

}  // namespace velmorada::commands::import_plan
