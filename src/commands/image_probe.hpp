#pragma once
// The largest media count on any one product a search filter selects, which presets how many
// indexed image column pairs a product export carries.
#include <cstdint>
#include <string_view>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "graphql/client.hpp"

namespace velmorada::commands::image_probe {

inline constexpr std::string_view kProbeImagesQuery =
    "query ProbeImages($q: String, $cursor: String) { products(first: 250, query: $q, after: $cursor) { edges { node "
    "{ id mediaCount { count } } } pageInfo { hasNextPage endCursor } } }";

// Pages through every matching product; a blank filter selects all products.
Result<std::uint32_t> probe_max_image_count(const graphql::ShopifyClient& client, std::string_view filter);

// Command `probe_max_image_count` {domain, token, filter}.
Result<Json> probe_max_image_count(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::image_probe
