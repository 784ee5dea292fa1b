#pragma once
// Turns identifiers read from a CSV file into product gids before an import is planned: product
// handles (collection members) and variant gids (variant rows that a products CSV deletes).
//
// Both answer one entry per input, in input order, with null where the store has no such product.
// A lookup that could not be made (HTTP error, throttling, GraphQL errors, an answer without the
// list asked for) fails the whole command with a text naming that lookup: the import plans read
// null as "absent", so a failed lookup must never pass for one.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app.hpp"
#include "commands/args.hpp"
#include "error.hpp"
#include "graphql/client.hpp"
#include "models.hpp"

namespace velmorada::commands::products {

inline constexpr std::size_t kVariantIdsPerRequest = 250;
inline constexpr std::string_view kProductByHandleQuery =
    "query ProductByHandle($q: String!) { products(first: 5, query: $q) { edges { node { id handle } } } }";
inline constexpr std::string_view kVariantProductsQuery =
    "query VariantProducts($ids: [ID!]!) { nodes(ids: $ids) { ... on ProductVariant { id product { id } } } }";

// "handle:" and the handle with backslashes doubled, then double quotes preceded by a backslash.
std::string handle_search_term(std::string_view handle);

Result<std::vector<models::HandleResolution>> resolve_handles(const graphql::ShopifyClient& client,
                                                              const std::vector<std::string>& handles);
Result<std::vector<models::VariantProduct>> resolve_variants(const graphql::ShopifyClient& client,
                                                             const std::vector<std::string>& variant_gids);

// Command `resolve_product_handles` {domain, token, handles}.
Result<Json> resolve_product_handles(const Args& args, App& app);
// Command `resolve_variant_products` {domain, token, variantGids}.
Result<Json> resolve_variant_products(const Args& args, App& app);

}  // namespace velmorada::commands::products
