#pragma once
// The membership of custom collections: what the store holds when a plan is built, and the changes
// a plan asks for. An existing collection's products change only through collectionAddProductsV2
// and collectionRemoveProducts (collectionUpdate refuses `products`), which the platform runs as
// ordinary calls answering with a job, so a plan lists these changes beside its bulk steps.
#include <optional>
#include <string>
#include <vector>

#include "wire/record.hpp"

namespace velmorada::import_plan {

// The products of one collection as read from the store ({collectionId, productIds}); no product
// list when the store has no such collection.
struct StoreMembers {
  std::string collection_id;
  std::optional<std::vector<std::string>> product_ids;
  bool operator==(const StoreMembers&) const = default;
};
constexpr auto record_table(wire::Tag<StoreMembers>) {
  using R = StoreMembers;
  return wire::table<R>("StoreMembers", wire::field("collectionId", &R::collection_id),
                        wire::field("productIds", &R::product_ids));
}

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
constexpr auto record_table(wire::Tag<MembershipChange>) {
  using R = MembershipChange;
  return wire::table<R>("MembershipChange", wire::field("id", &R::id), wire::field("handle", &R::handle),
                        wire::field("add", &R::add), wire::field("remove", &R::remove));
}

}  // namespace velmorada::import_plan
