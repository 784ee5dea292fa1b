#pragma once
// The collection export launch. Unlike the product export, the query is built here, from the
// chosen columns, the collection kind and a filter in the platform's collection search syntax.
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"

namespace velmorada::commands::collections {

enum class CollectionTypeFilter { Custom, Smart, Any };

// "custom" and "smart" exactly; every other text means both kinds.
CollectionTypeFilter collection_type_from(std::string_view text);

// The columns without repeats (first occurrence kept), then "handle", "type", "rules" and
// "products", each appended only when missing: the download always needs them.
std::vector<std::string> force_backbone(const std::vector<std::string>& columns);

// True when the search text has an OR outside every parenthesis and quoted value, so that joining
// another term in front of it with AND would bind to its first alternative only.
bool has_top_level_or(std::string_view filter);

// The bulk query for the columns (completed by force_backbone), the kind and the filter. Metafield
// columns get their aliases from csv::MetafieldAliases in column order; the namespace, the
// key and the search text are written as GraphQL strings.
std::string build_collections_query(const std::vector<std::string>& columns, CollectionTypeFilter type,
                                    std::string_view filter);

// Command {domain, token, includeRowHash, columns, collectionType, filterQuery} -> BulkOperationDetails.
Result<Json> start_bulk_collection_export(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::collections
