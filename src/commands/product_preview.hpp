#pragma once
// Turns one product node of the search answer into the preview row the export screen shows.
#include "commands/product_search_records.hpp"
#include "models.hpp"

namespace velmorada::commands::products {

// `include_variants` is the search's effective want-variants flag. The node's texts move into the row.
models::ProductPreview map_product_node(ProductNode&& node, bool include_variants);

// namespace.key → typed value; of two metafields with the same key the later one wins.
models::MetafieldMap build_metafield_map(std::optional<MetafieldConnection>&& metafields);

}  // namespace velmorada::commands::products
