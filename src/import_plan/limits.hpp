#pragma once
// What one call of the platform's mutations accepts; a plan splits its lines to stay within them.
#include <cstddef>

namespace velmorada::import_plan {

// Any input list (ids of productVariantsBulkDelete, products of collectionCreate, the product ids of
// collectionAddProductsV2 / collectionRemoveProducts) holds at most this many items.
inline constexpr std::size_t kInputListLimit = 250;
// productSet's `variants` is the one list allowed more: every variant of a product, up to the
// platform's default of 2,048 per product.
inline constexpr std::size_t kProductSetVariantLimit = 2048;
// metafieldsSet takes at most this many metafields per call.
inline constexpr std::size_t kMetafieldsPerCall = 25;

}  // namespace velmorada::import_plan
