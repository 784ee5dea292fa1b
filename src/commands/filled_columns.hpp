#pragma once
// Looks up, for the existing products and collections an import plan writes, which of their CSV
// columns hold a value in the store (see import_plan/store_filled.hpp): the plan then names the
// empty cells that leave those values as they are.
//
// Products are asked a few at a time (each brings its variants and metafields), collections in
// larger chunks; ids of other types are passed over. One entry per owner found, variants included;
// a lookup that could not be made fails the command, naming the ids of its chunk.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "graphql/client.hpp"
#include "import_plan/store_filled.hpp"

namespace velmorada::commands::filled_columns {

// A product with its first 250 variants, each with up to 250 metafields, costs about 215 points
// of a query's requested cost: four of them stay under the 1,000 one request may ask for.
inline constexpr std::size_t kProductsPerRequest = 4;
inline constexpr std::size_t kCollectionsPerRequest = 50;

inline constexpr std::string_view kProductsQuery =
    "query ProductFilledColumns($ids: [ID!]!) { nodes(ids: $ids) { ... on Product { id title handle vendor "
    "productType status tags descriptionHtml category { id } metafields(first: 250) { nodes { namespace key value } "
    "} variants(first: 250) { nodes { id sku barcode price compareAtPrice taxable inventoryItem { tracked unitCost { "
    "amount } measurement { weight { value unit } } } metafields(first: 250) { nodes { namespace key value } } } } } "
    "} }";

inline constexpr std::string_view kCollectionsQuery =
    "query CollectionFilledColumns($ids: [ID!]!) { nodes(ids: $ids) { ... on Collection { id title handle "
    "descriptionHtml sortOrder templateSuffix image { url altText } seo { title description } metafields(first: 250) "
    "{ nodes { namespace key value } } } } }";

Result<std::vector<import_plan::FilledColumns>> resolve_filled(const graphql::ShopifyClient& client,
                                                               const std::vector<std::string>& gids);

// Command `resolve_filled_columns` {domain, token, ownerGids}.
Result<Json> resolve_filled_columns(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::filled_columns
