#pragma once
// A product's media as the store holds them when a plan is built, and the `files` list of an
// existing product's productSet input made from them. productSet takes `files` for the product's
// whole media list: a media it is not sent is deleted, a file sent by `originalSource` becomes a new
// media (a new id, processed again, its variant links lost), and a media sent by `id` is kept. So
// an image the row shows that the product already has goes by its id, and every media the file
// cannot show (videos, 3D models, images still processing, images beyond the file's image
// columns) is listed by id where it stands.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import_plan/metafield_coerce.hpp"
#include "wire/record.hpp"

namespace velmorada::import_plan {

// One media of a product ({id, mediaContentType, url, alt}); `url` and `alt` are an image's, as the
// export writes them into the image cells; none for other media and for an image not processed yet.
struct StoreMedia {
  std::string id;
  std::string content_type;
  std::optional<std::string> url;
  std::optional<std::string> alt;
  bool operator==(const StoreMedia&) const = default;
};
constexpr auto record_table(wire::Tag<StoreMedia>) {
  using R = StoreMedia;
  return wire::table<R>("StoreMedia", wire::field("id", &R::id), wire::field("mediaContentType", &R::content_type),
                        wire::field("url", &R::url), wire::field("alt", &R::alt));
}

// The media of one product in the store's order ({productId, media}); no list when the store has no
// such product.
struct ProductMedia {
  std::string product_id;
  std::optional<std::vector<StoreMedia>> media;
  bool operator==(const ProductMedia&) const = default;
};
constexpr auto record_table(wire::Tag<ProductMedia>) {
  using R = ProductMedia;
  return wire::table<R>("ProductMedia", wire::field("productId", &R::product_id), wire::field("media", &R::media));
}

// One image of a row: its source cell and its alt cell (none when empty).
struct RowImage {
  std::string_view src;
  std::optional<std::string_view> alt;
};

// Whether an image cell names the store's image `url`: the same text, or the same address without
// its query string. The export writes the URL the store answers, whose `?v=` part changes whenever
// the store touches the file, and a spreadsheet may have dropped it; the path alone names the file.
bool same_image(std::string_view cell, std::string_view url);

// The `files` of a product the plan creates (or the store does not have): every image by source.
SortedJson new_product_files(const std::vector<RowImage>& images);

// The `files` of an existing product whose row shows `images` in image columns 1 to `shown`; none
// when `files` is to be left out because the row shows the images the product has, in its order,
// with their alt texts (an empty alt cell keeps the store's).
std::optional<SortedJson> existing_product_files(const std::vector<RowImage>& images, std::size_t shown,
                                                 const std::vector<StoreMedia>& media);

}  // namespace velmorada::import_plan
