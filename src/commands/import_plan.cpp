#include "commands/import_plan.hpp"

#include <future>

#include "import_plan/arg_readers.hpp"
#include "log/log.hpp"

namespace velmorada::commands::import_plan {

// The subsystem this command family answers for.
using namespace velmorada::import_plan;
namespace {
constexpr const char* kTarget = "velmorada_lib::commands::import_plan";
}  // namespace

ImportPlan build_import_plan(const Headers& headers, const Rows& rows,
                             const std::vector<records::MetafieldDefinition>& product_defs,
                             const std::vector<records::MetafieldDefinition>& variant_defs,
                             const std::vector<import_plan::MetaobjectLabelRow>& labels,
                             const std::vector<records::CategoryResolution>& categories,
                             const std::vector<records::VariantProduct>& variant_products,
                             const std::optional<std::vector<records::ProductVariants>>& product_variants,
                             const std::optional<std::vector<import_plan::ProductMedia>>& product_media,
                             const std::optional<FilledTable>& store_filled) {
  log::SpanFields span("build_import_plan",
                       {{"rows", std::to_string(rows.size())}, {"cols", std::to_string(headers.size())}});
  auto resolver = import_plan::LabelResolver::from_rows(labels);
  auto category_resolver = CategoryResolver::from_labels(categories);
  ImportPlan plan = build_import_plan_core({headers, rows, product_defs, variant_defs,
                                            resolver.empty() ? nullptr : &resolver, category_resolver, variant_products,
                                            product_variants, product_media, store_filled ? &*store_filled : nullptr});
  log::info(kTarget, "import plan built",
            {{"upsert", std::to_string(plan.upsert_product_count)},
             {"delete", std::to_string(plan.delete_product_count)},
             {"variant_delete", std::to_string(plan.variant_delete_count)},
             {"skipped", std::to_string(plan.skipped_rows)},
             {"unchanged", std::to_string(plan.skipped_unchanged_rows)},
             {"coercion_errors", std::to_string(plan.coercion_errors.size())}});
  return plan;
}

Result<wire::AnswerText> build_import_plan(const args::Args& args, app::App&) {
  // The store's filled columns, an entry for each row of a large file, are read and indexed on a
  // thread of their own while the other arguments are read (each reads only its own member).
  auto store_filled_read =
      std::async(std::launch::async, [&args] { return args.opt_own("storeFilled", ReadFilledTable{}); });
  auto read = args::read_all(
      args.text_list("headers"), args.get_own("rows", ReadRowTable{}),
      args.get("productMetafieldDefs", read_definitions), args.get("variantMetafieldDefs", read_definitions),
      args.get("metaobjectLabels", read_label_rows), args.get("categoryLabels", read_categories),
      args.get("variantProducts", read_variant_products), args.opt("productVariants", read_product_variants),
      args.opt_own("productMedia", ReadProductMedia{}));
  auto store_filled = store_filled_read.get();
  if (!read) return std::unexpected(std::move(read.error()));
  if (!store_filled) return std::unexpected(std::move(store_filled.error()));
  auto [headers, rows, product_defs, variant_defs, labels, categories, variant_products, product_variants,
        product_media] = std::move(*read);
  // The plan is written as text straight from its record: its tree, tens of megabytes of steps moved
  // into it and then walked, cost more than the text.
  return wire::AnswerText{[plan = build_import_plan(headers, rows.all(), product_defs, variant_defs, labels, categories,
                                                    variant_products, product_variants, product_media, *store_filled)] {
    // Room for the steps' lines with their escapes (a quote every few bytes) and the rest, so that
    // the text of the first is not copied again when the next is written after it.
    std::size_t lines = 0;
    for (const auto* part : {&plan.upsert, &plan.delete_, &plan.variant_delete, &plan.metafields})
      if (*part) lines += (*part)->jsonl.size();
    std::string text;
    text.reserve(lines + lines / 4 + (std::size_t{64} << 10));
    wire::append_record(text, plan);
    return text;
  }};
}

}  // namespace velmorada::commands::import_plan
