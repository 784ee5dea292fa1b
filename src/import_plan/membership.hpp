#pragma once
// The membership of custom collections: what the store holds when a plan is built, and the changes
// a plan asks for. An existing collection's products change only through collectionAddProductsV2
// and collectionRemoveProducts (collectionUpdate refuses `products`), which the platform runs as
// ordinary calls answering with a job, so a plan lists these changes beside its bulk steps.
#include <optional>
#include <string>
#include <vector>

#include "wire/json_read.hpp"

namespace velmorada::import_plan {

// The products of one collection as read from the store ({collectionId, productIds}); no product
// list when the store has no such collection.
struct StoreMembers {
  std::string collection_id;
  std::optional<std::vector<std::string>> product_ids;
  bool operator==(const StoreMembers&) const = default;
};
const wire::RecordSpec<StoreMembers>& store_members_spec();
Json to_json(const StoreMembers& m);

// One collection's change ({id, handle, add, remove}): addressed by gid, or by handle for a
// collection the plan creates (its gid is known only once it exists). `add` and `remove` are
// product gids in order and may be longer than one call takes; whoever runs them splits them.
struct MembershipChange {
  std::optional<std::string> id;
  std::optional<std::string> handle;
  std::vector<std::string> add;
  std::vector<std::string> remove;
  bool operator==(const MembershipChange&) const = default;
};
const wire::RecordSpec<MembershipChange>& membership_change_spec();
Json to_json(const MembershipChange& c);

}  // namespace velmorada::import_plan
