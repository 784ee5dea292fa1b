#pragma once
// The collection import plan: the rows of an edited collections CSV as up to three bulk steps
// (create, update, delete), with counts and the messages the user reviews first.
#include <optional>
#include <vector>

#include "import_plan/cells.hpp"
#include "import_plan/membership.hpp"
#include "import_plan/metafield_coerce.hpp"
#include "import_plan/plan_records.hpp"
#include "import_plan/store_filled.hpp"
#include "records/records.hpp"

namespace velmorada::import_plan {

using import_plan::CollectionImportPlan;

struct CollectionPlanInput {
  const import_plan::Headers& headers;
  const import_plan::Rows& rows;
  const std::vector<records::MetafieldDefinition>& collection_defs;
  const std::vector<records::MetafieldDefinition>& product_defs;
  const std::vector<records::MetafieldDefinition>& variant_defs;
  const std::vector<import_plan::MetaobjectLabelRow>& labels;
  const std::vector<records::HandleResolution>& product_handles;
  // The products of the file's existing custom collections as read from the store when the plan
  // is built; none when the caller did not read them (membership then stays as it is).
  const std::optional<std::vector<import_plan::StoreMembers>>& store_members;
  // Which columns of the file's existing collections hold a value in the store; none when not
  // looked up.
  const FilledTable* store_filled;
};

CollectionImportPlan build_collection_import_plan_core(const CollectionPlanInput& in);

inline constexpr const char* kCollectionMetaColumnsMissing =
    "CSV is missing the TYPE/id/COMMAND meta columns — not a collections export from this app; nothing imported.";

}  // namespace velmorada::import_plan
