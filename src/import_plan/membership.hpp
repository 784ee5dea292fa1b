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

// What the store holds for one collection when a plan is built ({collectionId, productIds,
// productHandles, imageSrc, imageAlt}): its products (no list when the store has no such
// collection), their handles in the same order, and its image. A reader that gives no handles
// leaves them out; an entry without an image is one of a collection that has none.
struct StoreMembers {
  std::string collection_id;
  std::optional<std::vector<std::string>> product_ids;
  std::optional<std::vector<std::string>> product_handles{};
  std::optional<std::string> image_src{};
  std::optional<std::string> image_alt{};
  bool operator==(const StoreMembers&) const = default;
};
constexpr auto record_table(wire::Tag<StoreMembers>) {
  using R = StoreMembers;
  return wire::table<R>("StoreMembers", wire::field("collectionId", &R::collection_id),
                        wire::field("productIds", &R::product_ids), wire::field("productHandles", &R::product_handles),
                        wire::field("imageSrc", &R::image_src), wire::field("imageAlt", &R::image_alt));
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
