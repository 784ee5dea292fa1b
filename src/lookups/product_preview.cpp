/*
 * Flattens a typed search node into a preview row, moving its texts instead of copying them, so
 * the node is spent afterwards. Product and variants share one metafield step, which joins
 * namespace and key and gives the text value its JSON type. Nested parts that are absent leave
 * their row fields unset. Whatever is needed from a variant has to be read before the variants are
 * moved out at the end.
 */
#include "lookups/product_preview.hpp"

#include "lookups/metafield_value.hpp"

namespace velmorada::lookups {
namespace {

// Name and value of the option at `index`, each none when the option or the member is missing.
void fill_option(const std::optional<std::vector<SelectedOption>>& options, std::size_t index,
                 std::optional<std::string>& name, std::optional<std::string>& value) {
  // An index past the end leaves both outputs untouched, which for a fresh row means none.
  if (!options || options->size() <= index) return;
  name = (*options)[index].name;
  value = (*options)[index].value;
}

records::VariantPreview map_variant_node(VariantNode&& v) {
  records::VariantPreview row;
  row.id = std::move(v.id);
  row.title = std::move(v.title);
  row.sku = std::move(v.sku);
  row.barcode = std::move(v.barcode);
  row.price = std::move(v.price);
  row.compare_at_price = std::move(v.compare_at_price);
  row.inventory_quantity = v.inventory_quantity;
  row.position = v.position;
  row.taxable = v.taxable;
  // The place in the list decides the column, not the option's name; a fourth option would not
  // reach the row.
  fill_option(v.selected_options, 0, row.option1_name, row.option1_value);
  fill_option(v.selected_options, 1, row.option2_name, row.option2_value);
  fill_option(v.selected_options, 2, row.option3_name, row.option3_value);
  row.metafields = build_metafield_map(std::move(v.metafields));
  return row;
}

}  // namespace

// Namespace "custom" and key "width" give "custom.width"; the text "12" of type number_integer
// becomes the number 12. No connection and an empty one both give an empty map.
records::MetafieldMap build_metafield_map(std::optional<MetafieldConnection>&& metafields) {
  records::MetafieldMap map;
  if (!metafields) return map;
  for (auto& edge : metafields->edges) {
    auto& m = edge.node;
    map.insert_or_assign(m.namespace_ + "." + m.key, coerce_metafield_value(m.value, m.type));
  }
  return map;
}

records::ProductPreview map_product_node(ProductNode&& node, bool include_variants) {
  records::ProductPreview row;
  row.id = std::move(node.id);
  row.title = std::move(node.title);
  row.handle = std::move(node.handle);
  row.vendor = std::move(node.vendor);
  row.product_type = std::move(node.product_type);
  row.status = std::move(node.status);
  row.total_inventory = node.total_inventory;
  if (node.featured_image) {
    row.image_url = std::move(node.featured_image->url);
    row.image_alt = std::move(node.featured_image->alt_text);
  }
  if (node.price_range_v2) {
    row.price = std::move(node.price_range_v2->min_variant_price.amount);
    row.currency = std::move(node.price_range_v2->min_variant_price.currency_code);
  }
  row.description = std::move(node.description);
  row.tags = std::move(node.tags);
  if (node.category) row.category = std::move(node.category->full_name);
  row.published_at = std::move(node.published_at);
  row.created_at = std::move(node.created_at);
  row.updated_at = std::move(node.updated_at);
  // The row's compare-at price is the first variant's, whichever variant selection was sent.
  if (node.variants && !node.variants->edges.empty())
    row.compare_at_price = node.variants->edges.front().node.compare_at_price;
  // Taken from the node's own total, not from the edges, which need not hold every variant.
  row.variants_count = node.total_variants;
  row.metafields = build_metafield_map(std::move(node.metafields));
  // With the flag set, a connection without edges gives an empty list; without the flag or the
  // connection the member stays unset.
  if (include_variants && node.variants) {
    std::vector<records::VariantPreview> variants;
    variants.reserve(node.variants->edges.size());
    for (auto& edge : node.variants->edges) variants.push_back(map_variant_node(std::move(edge.node)));
    row.variants = std::move(variants);
  }
  return row;
}

}  // namespace velmorada::lookups
