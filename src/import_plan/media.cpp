#include "import_plan/media.hpp"

namespace velmorada::import_plan {
namespace {

constexpr std::string_view kImage = "IMAGE";

std::string_view without_query(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

// A media the export writes into the image cells: a processed image.
bool in_cells(const StoreMedia& m) { return m.content_type == kImage && m.url; }

SortedJson by_source(const RowImage& image) {
  SortedJson file = SortedJson::object();
  if (image.alt) file["alt"] = *image.alt;
  file["contentType"] = kImage;
  file["originalSource"] = image.src;
  return file;
}

// An existing media, kept; its alt text changes only when the row gives one.
SortedJson by_id(const StoreMedia& m, std::optional<std::string_view> alt) {
  SortedJson file = SortedJson::object();
  if (alt) file["alt"] = *alt;
  file["id"] = m.id;
  return file;
}

}  // namespace

bool same_image(std::string_view cell, std::string_view url) {
  return cell == url || without_query(cell) == without_query(url);
}

SortedJson new_product_files(const std::vector<RowImage>& images) {
  SortedJson out = SortedJson::array();
  for (const auto& image : images) out.push_back(by_source(image));
  return out;
}

std::optional<SortedJson> existing_product_files(const std::vector<RowImage>& images, std::size_t shown,
                                                 const std::vector<StoreMedia>& media) {
  // A row without images says nothing about them: emptied cells keep the store's.
  if (images.empty()) return std::nullopt;

  // Which store media each row image is: the exact text first, so that two files whose addresses
  // differ only in their query strings pair up as written; then the address without its query.
  std::vector<std::optional<std::size_t>> match(images.size());
  std::vector<bool> taken(media.size(), false);
  for (bool exact : {true, false})
    for (std::size_t i = 0; i < images.size(); ++i) {
      if (match[i]) continue;
      for (std::size_t j = 0; j < media.size(); ++j) {
        if (taken[j] || !in_cells(media[j])) continue;
        if (exact ? images[i].src == *media[j].url : same_image(images[i].src, *media[j].url)) {
          match[i] = j;
          taken[j] = true;
          break;
        }
      }
    }

  // The image columns show the first `shown` images; those are the slots the row's images fill.
  std::vector<std::size_t> slots;
  std::vector<bool> is_slot(media.size(), false);
  for (std::size_t j = 0; j < media.size() && slots.size() < shown; ++j)
    if (in_cells(media[j])) {
      slots.push_back(j);
      is_slot[j] = true;
    }

  bool same = images.size() == slots.size();
  for (std::size_t i = 0; same && i < images.size(); ++i) {
    const StoreMedia& m = media[slots[i]];
    same = match[i] == slots[i] && (!images[i].alt || (m.alt && *m.alt == *images[i].alt));
  }
  if (same) return std::nullopt;

  // The store's order, with the row's images in the slots of the images shown (a slot left over
  // deletes the image that was there) and every other media where it stands; images beyond the
  // slots go last.
  SortedJson out = SortedJson::array();
  std::size_t next = 0;
  auto place = [&](std::size_t i) {
    out.push_back(match[i] ? by_id(media[*match[i]], images[i].alt) : by_source(images[i]));
  };
  for (std::size_t j = 0; j < media.size(); ++j) {
    if (is_slot[j]) {
      if (next < images.size()) place(next++);
    } else if (!taken[j]) {
      out.push_back(by_id(media[j], std::nullopt));
    }
    // A media the row shows outside the slots goes where the row puts it.
  }
  while (next < images.size()) place(next++);
  return out;
}

}  // namespace velmorada::import_plan
