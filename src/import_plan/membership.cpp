/*
 * Reads and writes the JSON forms of StoreMembers and MembershipChange through wire's record specs
 * and to_json. Keys are spelled out on both sides, so renaming one means changing its spec and its
 * to_json together.
 */
#include "import_plan/membership.hpp"

namespace velmorada::import_plan {
namespace {

// Writes an absent text as null, so the key stays in the object.
Json or_null(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

const wire::RecordSpec<StoreMembers>& store_members_spec() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static const auto spec = wire::RecordSpec<StoreMembers>("StoreMembers")
                               .required("collectionId", &StoreMembers::collection_id, wire::read_string)
                               .optional("productIds", &StoreMembers::product_ids, wire::read_string_list);
  return spec;
}

Json to_json(const StoreMembers& m) {
  Json j = Json::object();
  j["collectionId"] = m.collection_id;
  // Null keeps a collection the store does not have apart from one that holds no products, which
  // is written as [].
  j["productIds"] = m.product_ids ? Json(*m.product_ids) : Json(nullptr);
  return j;
}

const wire::RecordSpec<MembershipChange>& membership_change_spec() {
  static const auto spec = wire::RecordSpec<MembershipChange>("MembershipChange")
                               .optional("id", &MembershipChange::id, wire::read_string)
                               .optional("handle", &MembershipChange::handle, wire::read_string)
                               .required("add", &MembershipChange::add, wire::read_string_list)
                               .required("remove", &MembershipChange::remove, wire::read_string_list);
  return spec;
}

Json to_json(const MembershipChange& c) {
  Json j = Json::object();
  j["id"] = or_null(c.id);
  j["handle"] = or_null(c.handle);
  j["add"] = c.add;
  j["remove"] = c.remove;
  return j;
}

}  // namespace velmorada::import_plan
