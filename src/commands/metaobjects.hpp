#pragma once
// Metaobject definitions (with those that metafield validations reference but the store's own list
// does not return) and the entries of one definition type. The interface builds the metaobject
// label rows of the import planners from them.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "graphql/client.hpp"
#include "wire/record.hpp"

namespace velmorada::commands::metaobjects {

struct MetaobjectDefinitionSummary {
  std::string id;
  std::string type;  // the type handle fetch_metaobjects takes as typeName
  std::string name;
  std::int64_t metaobjects_count = 0;  // "metaobjectsCount"
  bool operator==(const MetaobjectDefinitionSummary&) const = default;
};

struct MetaobjectEntry {
  std::string id;
  std::string handle;
  std::string display_name;  // "displayName"
  std::string type;
  bool operator==(const MetaobjectEntry&) const = default;
};

constexpr auto record_table(wire::Tag<MetaobjectDefinitionSummary>) {
  using R = MetaobjectDefinitionSummary;
  return wire::table<R>("MetaobjectDefinitionSummary", wire::field("id", &R::id), wire::field("type", &R::type),
                        wire::field("name", &R::name), wire::field("metaobjectsCount", &R::metaobjects_count));
}

constexpr auto record_table(wire::Tag<MetaobjectEntry>) {
  using R = MetaobjectEntry;
  return wire::table<R>("MetaobjectEntry", wire::field("id", &R::id), wire::field("handle", &R::handle),
                        wire::field("displayName", &R::display_name), wire::field("type", &R::type));
}

// The store's own list, page after page, so definitions beyond the first page are not lost.
inline constexpr std::string_view kListDefinitionsQuery =
    "\nquery ListMetaobjectDefinitions($cursor: String) {\n"
    "    metaobjectDefinitions(first: 100, after: $cursor) {\n"
    "        nodes {\n"
    "            id\n"
    "            type\n"
    "            name\n"
    "            metaobjectsCount\n"
    "        }\n"
    "        pageInfo { hasNextPage endCursor }\n"
    "    }\n"
    "}\n";

// The metafield definitions of the three owner types, each paged on its own: an owner type whose
// pages are done is switched off with its flag while the others go on.
inline constexpr std::string_view kDiscoverQuery =
    "\nquery DiscoverReferencedMetaobjectDefinitions($product: Boolean!, $productCursor: String, "
    "$variant: Boolean!, $variantCursor: String, $collection: Boolean!, $collectionCursor: String) {\n"
    "    product: metafieldDefinitions(first: 250, ownerType: PRODUCT, after: $productCursor) @include(if: $product) "
    "{\n"
    "        nodes {\n"
    "            type { name }\n"
    "            validations { name value }\n"
    "        }\n"
    "        pageInfo { hasNextPage endCursor }\n"
    "    }\n"
    "    variant: metafieldDefinitions(first: 250, ownerType: PRODUCTVARIANT, after: $variantCursor) @include(if: "
    "$variant) {\n"
    "        nodes {\n"
    "            type { name }\n"
    "            validations { name value }\n"
    "        }\n"
    "        pageInfo { hasNextPage endCursor }\n"
    "    }\n"
    "    collection: metafieldDefinitions(first: 250, ownerType: COLLECTION, after: $collectionCursor) @include(if: "
    "$collection) {\n"
    "        nodes {\n"
    "            type { name }\n"
    "            validations { name value }\n"
    "        }\n"
    "        pageInfo { hasNextPage endCursor }\n"
    "    }\n"
    "}\n";

inline constexpr std::string_view kFetchMetaobjectsQuery =
    "\nquery FetchMetaobjects($type: String!, $cursor: String) {\n"
    "    metaobjects(type: $type, first: 250, after: $cursor) {\n"
    "        pageInfo { hasNextPage endCursor }\n"
    "        nodes { id handle displayName type }\n"
    "    }\n"
    "}\n";

inline constexpr std::size_t kResolveBatchSize = 50;

// The definitions in the array `nodes` inside member `key` of `data`; incomplete nodes are skipped.
std::vector<MetaobjectDefinitionSummary> parse_definitions(const Json& data, std::string_view key);

// The definitions that metafield validations reference and `known` does not hold. The error text
// is the failed request's.
Result<std::vector<MetaobjectDefinitionSummary>> discover_referenced_definitions(
    const graphql::ShopifyClient& client, const std::vector<MetaobjectDefinitionSummary>& known);

// One Resolve document for up to 50 definition gids: aliases d0, d1, … and variables id0, id1, ….
std::pair<std::string, Json> build_definitions_resolver_query(const std::vector<std::string>& ids);

// Every entry of one definition type, following the cursor pages to the end.
Result<std::vector<MetaobjectEntry>> fetch_metaobjects(const graphql::ShopifyClient& client,
                                                       std::string_view type_name);

// Command `list_metaobject_definitions` {domain, token}.
Result<Json> list_metaobject_definitions(const args::Args& args, app::App& app);
// Command `fetch_metaobjects` {domain, token, typeName}.
Result<Json> fetch_metaobjects(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::metaobjects
