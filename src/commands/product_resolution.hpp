#pragma once
// Looks up in the store what an import plan cannot read from the CSV file: the product gids of
// product handles (collection members) and of variant gids (variant rows that a products CSV
// deletes), the variant gids of products whose file holds only their product row, and the media of
// the existing products a plan writes.
//
// Each answers one entry per input, in input order, with null where the store has no such product.
// A lookup that could not be made (HTTP error, throttling, GraphQL errors, an answer without the
// list asked for) fails the whole command with a text naming that lookup: the import plans read
// null as "absent", so a failed lookup must never pass for one.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "graphql/client.hpp"
#include "import_plan/media.hpp"
#include "records/records.hpp"

namespace velmorada::commands::products {

inline constexpr std::size_t kVariantIdsPerRequest = 250;
// A product costs about five points of the query's cost (the node, its count, a connection of two):
// 100 of them keep a request near the variant lookup's 500, well under the 1,000 one may ask for.
inline constexpr std::size_t kProductIdsPerRequest = 100;
// A product's media cost about 25 points (its connection of up to 250, each with an image): 25
// products keep a request near 625 points.
inline constexpr std::size_t kMediaProductsPerRequest = 25;
inline constexpr std::string_view kProductByHandleQuery =
    "query ProductByHandle($q: String!) { products(first: 5, query: $q) { edges { node { id handle } } } }";
inline constexpr std::string_view kVariantProductsQuery =
    "query VariantProducts($ids: [ID!]!) { nodes(ids: $ids) { ... on ProductVariant { id product { id } } } }";
inline constexpr std::string_view kProductVariantsQuery =
    "query ProductVariantIds($ids: [ID!]!) { nodes(ids: $ids) { ... on Product { id variantsCount { count } "
    "variants(first: 2) { nodes { id } } } } }";

// A product holds at most 250 media, so one page is all of them.
inline constexpr std::string_view kProductMediaQuery =
    "query ProductMedia($ids: [ID!]!) { nodes(ids: $ids) { ... on Product { id media(first: 250) { pageInfo { "
    "hasNextPage } nodes { id mediaContentType ... on MediaImage { image { url altText } } } } } } }";

// "handle:" and the handle with backslashes doubled, then double quotes preceded by a backslash:
// the platform's search syntax, a format of its own (the term then travels as a JSON variable).
std::string handle_search_term(std::string_view handle);

Result<std::vector<records::HandleResolution>> resolve_handles(const graphql::ShopifyClient& client,
                                                               const std::vector<std::string>& handles);
Result<std::vector<records::VariantProduct>> resolve_variants(const graphql::ShopifyClient& client,
                                                              const std::vector<std::string>& variant_gids);
Result<std::vector<records::ProductVariants>> resolve_products(const graphql::ShopifyClient& client,
                                                               const std::vector<std::string>& product_gids);
Result<std::vector<velmorada::import_plan::ProductMedia>> resolve_media(const graphql::ShopifyClient& client,
                                                                        const std::vector<std::string>& product_gids);

// Command `resolve_product_handles` {domain, token, handles}.
Result<Json> resolve_product_handles(const args::Args& args, app::App& app);
// Command `resolve_variant_products` {domain, token, variantGids}.
Result<Json> resolve_variant_products(const args::Args& args, app::App& app);
// Command `resolve_product_variants` {domain, token, productGids}.
Result<Json> resolve_product_variants(const args::Args& args, app::App& app);
// Command `resolve_product_media` {domain, token, productGids}.
Result<Json> resolve_product_media(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::products
