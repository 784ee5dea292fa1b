#pragma once
// Maps the category names of a product CSV (the category's full name, levels joined by ">") to the
// platform's taxonomy category ids.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "graphql/client.hpp"
#include "records/records.hpp"

namespace velmorada::commands::categories {

inline constexpr std::string_view kCategorySearchQuery =
    "query CatSearch($q: String!, $cursor: String) { taxonomy { categories(search: $q, first: 250, after: $cursor) "
    "{ nodes { id fullName } pageInfo { hasNextPage endCursor } } } }";

struct Candidate {
  std::string id;
  std::string full_name;
};

// The search term of a name: its last level (after the last ">"), trimmed.
std::string search_term(std::string_view name);

// The id of the candidate whose full name equals the trimmed name: an exact match anywhere in the
// list first, then one that differs only in letter case (full Unicode lower-casing).
std::optional<std::string> match_category(std::string_view name, const std::vector<Candidate>& candidates);

// One resolution per name, in order, duplicates included. Any failed search fails the whole call.
Result<std::vector<records::CategoryResolution>> resolve_categories(const graphql::ShopifyClient& client,
                                                                    const std::vector<std::string>& names);

// Command `resolve_taxonomy_categories` {domain, token, names}.
Result<Json> resolve_taxonomy_categories(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::categories
