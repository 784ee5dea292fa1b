#pragma once
// Readers for the list arguments of the two import-plan commands; one bad element refuses the list.
#include <vector>

#include "import_plan/cells.hpp"
#include "import_plan/membership.hpp"
#include "wire/json_read.hpp"
#include "import_plan/metafield_coerce.hpp"
#include "models.hpp"

namespace velmorada::import_plan {

// The rows as views into `v`, which must outlive them (the command's own arguments do).
wire::R<Rows> read_row_views(const Json& v);

wire::R<std::vector<models::MetafieldDefinition>> read_definitions(const Json& v);
wire::R<std::vector<import_plan::MetaobjectLabelRow>> read_label_rows(const Json& v);
wire::R<std::vector<models::CategoryResolution>> read_categories(const Json& v);
wire::R<std::vector<models::VariantProduct>> read_variant_products(const Json& v);
wire::R<std::vector<models::HandleResolution>> read_handles(const Json& v);
wire::R<std::vector<StoreMembers>> read_store_members(const Json& v);

}  // namespace velmorada::import_plan
