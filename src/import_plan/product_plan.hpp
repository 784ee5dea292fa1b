#pragma once
// The product import plan: the rows of an edited product CSV (typed-row export layout) as up to
// four bulk steps, with counts, skipped rows and the messages the user reviews first.
#include <optional>
#include <vector>

#include "import_plan/category_resolver.hpp"
#include "import_plan/cells.hpp"
#include "import_plan/media.hpp"
#include "import_plan/metafield_coerce.hpp"
#include "import_plan/plan_records.hpp"
#include "import_plan/store_filled.hpp"
#include "records/records.hpp"

namespace velmorada::import_plan {

struct ProductPlanInput {
  const Headers& headers;
  const Rows& rows;
  const std::vector<records::MetafieldDefinition>& product_defs;
  const std::vector<records::MetafieldDefinition>& variant_defs;
  const import_plan::LabelResolver* labels;  // none when no label is known
  const CategoryResolver& categories;
  const std::vector<records::VariantProduct>& variant_products;
  // The store's variants of the products whose group holds only the product row, looked up when
  // the plan is built; none when they were not looked up.
  const std::optional<std::vector<records::ProductVariants>>& product_variants;
  // The store's media of the existing products the plan writes, looked up when the plan is built;
  // none when they were not looked up (such a product's images are then not written).
  const std::optional<std::vector<ProductMedia>>& product_media;
  // Which columns of the written products and their variants hold a value in the store; none when
  // not looked up (the plan then cannot name the empty cells that keep those values).
  const FilledTable* store_filled;
  // Threads that plan the products side by side; 0: as many as the process may run on, for a file
  // with enough products to share out (the plan is the same either way).
  unsigned workers = 0;
};

ImportPlan build_import_plan_core(const ProductPlanInput& in);

inline constexpr const char* kProductMetaColumnsMissing =
    "CSV is missing the TYPE/ORDER/id/COMMAND meta columns — not a typed-row export from this app; nothing "
    "imported.";

}  // namespace velmorada::import_plan
