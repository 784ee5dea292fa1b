#pragma once
// The products of custom collections: read from the store before a collection import is planned,
// and changed afterwards with collectionAddProductsV2 and collectionRemoveProducts. The platform
// takes those two only as ordinary calls (each answers with a job), not as a bulk mutation, and
// refuses `products` in collectionUpdate, so an existing collection's membership goes this way.
//
// A read that could not be made fails the whole command with a text naming the collection: the
// plan would otherwise take a failed read for an empty collection and plan to add every product.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "graphql/client.hpp"
#include "import_plan/membership.hpp"
#include "wire/record.hpp"

namespace velmorada::commands::collection_membership {

inline constexpr std::string_view kCollectionMembersQuery =
    "query CollectionMembers($id: ID!, $after: String) { collection(id: $id) { id image { url altText } "
    "products(first: 250, after: $after) { pageInfo { hasNextPage endCursor } nodes { id handle } } } }";
inline constexpr std::string_view kCollectionByHandleQuery =
    "query CollectionByHandle($handle: String!) { collectionByIdentifier(identifier: {handle: $handle}) { id } }";
inline constexpr std::string_view kAddProductsMutation =
    "mutation CollectionAddProducts($id: ID!, $productIds: [ID!]!) { collectionAddProductsV2(id: $id, productIds: "
    "$productIds) { job { id done } userErrors { field message } } }";
inline constexpr std::string_view kRemoveProductsMutation =
    "mutation CollectionRemoveProducts($id: ID!, $productIds: [ID!]!) { collectionRemoveProducts(id: $id, "
    "productIds: $productIds) { job { id done } userErrors { field message } } }";

// What applying a plan's membership changes did: products added and removed, and the failures.
struct MembershipApplyResult {
  std::uint64_t added = 0;
  std::uint64_t removed = 0;
  std::vector<std::string> errors;
};

constexpr auto record_table(wire::Tag<MembershipApplyResult>) {
  using R = MembershipApplyResult;
  return wire::table<R>("MembershipApplyResult", wire::field("addedCount", &R::added),
                        wire::field("removedCount", &R::removed), wire::field("errors", &R::errors));
}

Result<std::vector<import_plan::StoreMembers>> read_members(const graphql::ShopifyClient& client,
                                                            const std::vector<std::string>& collection_ids);

// Command `read_collection_members` {domain, token, collectionIds} -> [{collectionId, productIds,
// productHandles, imageSrc, imageAlt}], one entry per id in order; productIds is null for a
// collection the store does not have.
Result<Json> read_collection_members(const args::Args& args, app::App& app);

// Command `apply_collection_membership` {domain, token, membership} (the plan's `membership`) ->
// {addedCount, removedCount, errors}: the products handed to calls the store accepted, and one
// message per refused or failed call. Removes of a collection run before its adds; lists are
// split into calls of at most 250 products.
Result<Json> apply_collection_membership(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::collection_membership
