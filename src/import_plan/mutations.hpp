/*
 * Holds one GraphQL document per kind of bulk step, each run once for every JSON line. The keys of
 * a line must match the names after "$" in its mutation, so renaming a variable means changing the
 * code that writes the lines. Each mutation asks for userErrors, where the platform reports input
 * it refuses although the request itself succeeded.
 */
#pragma once
// The fixed mutation texts of the plans' bulk steps. Nothing from a file is ever placed inside
// them: every value travels in the step's JSON lines as variables.
#include <string_view>

namespace velmorada::import_plan {

// `$identifier` has no "!", so a line may leave it out. `synchronous: true` makes the answer carry
// the product itself and not an operation still to be polled.
inline constexpr std::string_view kProductSetMutation =
    "mutation BulkProductSet($input: ProductSetInput!, $identifier: ProductSetIdentifiers) { productSet(input: "
    "$input, identifier: $identifier, synchronous: true) { product { id } userErrors { field message } } }";
inline constexpr std::string_view kProductDeleteMutation =
    "mutation BulkProductDelete($input: ProductDeleteInput!) { productDelete(input: $input) { deletedProductId "
    "userErrors { field message } } }";
// Each line covers one product, with its variant ids together in one list.
inline constexpr std::string_view kVariantsDeleteMutation =
    "mutation BulkVariantsDelete($productId: ID!, $variantsIds: [ID!]!) { productVariantsBulkDelete(productId: "
    "$productId, variantsIds: $variantsIds) { product { id } userErrors { field message } } }";
inline constexpr std::string_view kMetafieldsSetMutation =
    "mutation BulkMetafieldsSet($metafields: [MetafieldsSetInput!]!) { metafieldsSet(metafields: $metafields) { "
    "metafields { id namespace key } userErrors { field message } } }";

inline constexpr std::string_view kCollectionCreateMutation =
    "mutation BulkCollectionCreate($input: CollectionInput!) { collectionCreate(input: $input) { collection { id } "
    "userErrors { field message } } }";
inline constexpr std::string_view kCollectionUpdateMutation =
    "mutation BulkCollectionUpdate($input: CollectionInput!) { collectionUpdate(input: $input) { collection { id } "
    "userErrors { field message } } }";
inline constexpr std::string_view kCollectionDeleteMutation =
    "mutation BulkCollectionDelete($input: CollectionDeleteInput!) { collectionDelete(input: $input) { "
    "deletedCollectionId userErrors { field message } } }";

}  // namespace velmorada::import_plan
