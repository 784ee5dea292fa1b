#pragma once
// The store's metafield definitions for one owner type (products, variants, collections). The
// interface hands them back unchanged to the import planners, where each metafield column takes its
// type from the definition with the same namespace and key.
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "graphql/client.hpp"
#include "records/records.hpp"

namespace velmorada::commands::metafields {

// Every definition, page after page: a store with more than one page must not lose export columns
// or import types to a page limit.
inline constexpr std::string_view kMetafieldDefsQuery =
    "query MetafieldDefs($owner: MetafieldOwnerType!, $cursor: String) { metafieldDefinitions(first: 100, "
    "ownerType: $owner, after: $cursor) { edges { node { id namespace key name description type { name } } } "
    "pageInfo { hasNextPage endCursor } } }";

// All definitions of `owner_type` ("PRODUCT", "PRODUCTVARIANT", "COLLECTION") in the platform's order.
Result<std::vector<records::MetafieldDefinition>> fetch_metafield_definitions(std::string_view domain,
                                                                              std::string token,
                                                                              std::string_view owner_type);

Result<Json> get_product_metafield_definitions(const args::Args& args, app::App& app);
Result<Json> get_variant_metafield_definitions(const args::Args& args, app::App& app);
Result<Json> get_collection_metafield_definitions(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::metafields
