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
};

// The product groups are planned in pieces on as many threads as the process may run on, for a
// file with enough of them to share out.
ImportPlan build_import_plan_core(const ProductPlanInput& in);

// The same in `pieces` pieces (at most one per product group), each on a thread of its own: what
// the one above does with the count it picks. The plan is the same for any count.
ImportPlan build_import_plan_in_pieces(const ProductPlanInput& in, std::size_t pieces);

inline constexpr const char* kProductMetaColumnsMissing =
    "CSV is missing the TYPE/ORDER/id/COMMAND meta columns — not a typed-row export from this app; nothing "
    "imported.";

}  // namespace velmorada::import_plan
