#pragma once
// The record of one CSV row, seen through the changes its row kind makes to the product record,
// without copying the record: image keys from the product's media, the variant record under
// "__variant" with its option and inventory-tracking keys, and on variant rows the product's
// metafield and image keys removed and "id" taken from the variant.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "download/member_positions.hpp"
#include "wire/json_value.hpp"

namespace velmorada::download {

using wire::JValue;

// The k-th image of a product (k from 1): its URL and, when it has one, its alternative text.
struct ImageRef {
  const JValue* url = nullptr;
  const JValue* alt = nullptr;
};

// One key of a path, with what it names among the keys the row views below make up, worked out
// once when the columns are laid out: a row then reads each of its cells without comparing the
// key's text against those names again.
struct PathKey {
  std::string text;
  bool id = false;            // "id"
  bool variant = false;       // "__variant"
  bool metafield = false;     // starts with "mf_"
  bool image_key = false;     // starts with "_image"
  std::size_t image = 0;      // k of "_image<k>_src" / "_image<k>_alt", else 0
  bool image_alt = false;     // which of the two
  bool option_key = false;    // starts with "_option"
  int option = 0;             // j of "_option<j>_name" / "_option<j>_value" (1..3), else 0
  bool option_value = false;  // which of the two
  bool tracked = false;       // "_inventory_tracked"
  // The key's number among the keys laid out for the rows (number_slots), for MemberPositions.
  std::uint32_t slot = MemberPositions::kNoSlot;

  explicit PathKey(std::string_view key);
};

// A variant's child object plus "_option<j>_name" / "_option<j>_value" for the first three
// selected options and "_inventory_tracked" ("1"/"0"). With strip_options (a product that has only
// its default variant) no key beginning with "_option" is visible.
class VariantView {
 public:
  // `node` has read the variant's child object and outlives the view.
  VariantView(MemberPositions& node, bool strip_options);
  // The member's value, or null when the record has no such key.
  const JValue* member(std::string_view key) const;
  const JValue* member(const PathKey& key) const;
  const JValue* node() const { return &node_->record(); }
  bool strip_options() const { return strip_options_; }
  // Every visible key with its value, as an object of this record would list them.
  std::vector<std::pair<std::string_view, const JValue*>> members() const;

 private:
  MemberPositions* node_;
  bool strip_options_;
  const JValue* options_ = nullptr;  // "selectedOptions" when it is an array
  const JValue* tracked_ = nullptr;  // "_inventory_tracked" when "inventoryItem.tracked" is a boolean
};

// What a key path reached: a JSON value, or the variant record of the row.
struct Reached {
  const JValue* value = nullptr;
  const VariantView* variant = nullptr;
  bool found() const { return variant || (value && !value->is_null()); }
};

struct RowView {
  MemberPositions* record = nullptr;     // has read the row's record
  const VariantView* variant = nullptr;  // set as "__variant" on this row
  std::span<const ImageRef> images;      // the media step's image keys (PRODUCT rows only)
  bool variant_row = false;              // a PRODUCT_VARIANT row

  Reached member(std::string_view key) const { return member(PathKey(key)); }
  Reached member(const PathKey& key) const;
};

using KeyPath = std::vector<std::string>;
// A key path with each key's meaning worked out (PathKey).
using PlannedPath = std::vector<PathKey>;
PlannedPath plan_path(const KeyPath& path);
// Gives every key of `paths` a slot of its own, numbered on from `next`; answers the next free one.
std::uint32_t number_slots(std::span<PlannedPath> paths, std::uint32_t next);

// Follows `path` key by key through objects only; a missing key or a non-object ends it.
Reached walk(const RowView& row, const PlannedPath& path);

// The image number of an "_image<k>_src" / "_image<k>_alt" key as the media step writes them
// (k in decimal without leading zeros), with `alt` telling which; 0 for any other key.
std::size_t image_key_number(std::string_view key, bool& alt);

}  // namespace velmorada::download
