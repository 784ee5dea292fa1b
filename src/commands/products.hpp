#pragma once
// Product search for the export preview: one page of the products a search text selects, as preview
// rows with typed metafield values and, on request, their variants.
#include <cstdint>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"

namespace velmorada::commands::products {

inline constexpr std::int64_t kDefaultPageSize = 10;
inline constexpr std::int64_t kMaxPageSize = 250;

// The SearchProducts document for the chosen variant selection. Without variants it still asks for
// the first variant's compare-at price, which every row shows.
std::string build_search_query(bool include_variants, bool include_variant_metafields);

// Absent gives the default; anything else is clamped to 1..250.
std::int64_t effective_page_size(std::optional<std::int64_t> first);

// Command `search_products` {domain, token, query, first?, includeVariants?, includeVariantMetafields?}.
Result<Json> search_products(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::products
