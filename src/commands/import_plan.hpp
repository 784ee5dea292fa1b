#pragma once
// build_import_plan: an edited product CSV (headers and rows as the interface parsed them) and the
// store's reference data in, the reviewed import plan out. Synchronous and side-effect free.
#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "import_plan/product_plan.hpp"
#include "wire/answer.hpp"

namespace velmorada::commands::import_plan {

velmorada::import_plan::ImportPlan build_import_plan(
    const velmorada::import_plan::Headers& headers, const velmorada::import_plan::Rows& rows,
    const std::vector<records::MetafieldDefinition>& product_defs,
    const std::vector<records::MetafieldDefinition>& variant_defs,
    const std::vector<velmorada::import_plan::MetaobjectLabelRow>& labels,
    const std::vector<records::CategoryResolution>& categories,
    const std::vector<records::VariantProduct>& variant_products,
    const std::optional<std::vector<records::ProductVariants>>& product_variants,
    const std::optional<std::vector<velmorada::import_plan::ProductMedia>>& product_media,
    const std::optional<velmorada::import_plan::FilledTable>& store_filled);

Result<wire::AnswerText> build_import_plan(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::import_plan
