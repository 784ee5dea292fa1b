#pragma once
// Turns one product node of the search answer into the preview row the export screen shows.
#include "lookups/product_search_records.hpp"
#include "records/records.hpp"

namespace velmorada::lookups {

// `include_variants` is the search's effective want-variants flag. The node's texts move into the row.
records::ProductPreview map_product_node(ProductNode&& node, bool include_variants);

// namespace.key → typed value; of two metafields with the same key the later one wins.
records::MetafieldMap build_metafield_map(std::optional<MetafieldConnection>&& metafields);

}  // namespace velmorada::lookups
