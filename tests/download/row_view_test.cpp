// What a column's key path reaches in the record of one row: the keys a row view makes up
// (images, the variant record, its options and tracking flag, a variant row's id) and the record's
// own members, the last of a repeated key counting at every level.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "download/cell_text.hpp"
#include "download/row_view.hpp"
#include "wire/json_parser.hpp"

using namespace velmorada::download;
using namespace velmorada::wire;

namespace {

constexpr const char* kProduct =
    R"({"id":"P1","title":"old","mf_a":{"value":"m"},"_image1_src":"own-src","_image2_alt":"own-alt",)"
    R"("_option1_name":"product-option","price":{"amount":"1.00","amount":"2.00"},"title":"new"})";
constexpr const char* kVariant =
    R"({"id":"V1","sku":"S-old","selectedOptions":[{"name":"Color","value":"Red"},{"name":"Size"}],)"
    R"("_option3_name":"own-option3","_inventory_tracked":"own","inventoryItem":{"tracked":true,)"
    R"("unitCost":{"amount":"3"}},"sku":"S-new"})";

enum class Kind { Product, ProductWithVariant, VariantRow, StrippedVariant };

struct Case {
  Kind kind;
  KeyPath path;
  std::optional<std::string> cell;  // none: the path reaches nothing
};

}  // namespace

TEST(RowView, PathsReachMadeUpKeysAndTheLastOfRepeatedMembers) {
  Arena arena;
  JsonParser parser;
  const JValue* product = *parser.parse(kProduct, arena);
  const JValue* variant_node = *parser.parse(kVariant, arena);
  const JValue* image_url = *parser.parse(R"("img-1")", arena);
  const JValue* image_alt = *parser.parse(R"("alt-1")", arena);
  const JValue* image2_url = *parser.parse(R"("img-2")", arena);
  const std::vector<ImageRef> images = {{image_url, image_alt}, {image2_url, nullptr}};

  const Case cases[] = {
      // The record's own members; a repeated key is its last value, also inside a nested object.
      {Kind::Product, {"title"}, "new"},
      {Kind::Product, {"price", "amount"}, "2.00"},
      {Kind::Product, {"price", "amount", "more"}, std::nullopt},
      {Kind::Product, {"missing"}, std::nullopt},
      {Kind::Product, {"id"}, "P1"},
      // Images from the media step, within their count; an image without alt text, or one past
      // the count, leaves the record's own member of that name.
      {Kind::Product, {"_image1_src"}, "img-1"},
      {Kind::Product, {"_image1_alt"}, "alt-1"},
      {Kind::Product, {"_image2_src"}, "img-2"},
      {Kind::Product, {"_image2_alt"}, "own-alt"},
      {Kind::Product, {"_image3_src"}, std::nullopt},
      {Kind::Product, {"_image01_src"}, std::nullopt},
      {Kind::Product, {"mf_a", "value"}, "m"},
      // Without a variant on the row there is no variant record.
      {Kind::Product, {"__variant", "sku"}, std::nullopt},
      // The variant record: its last repeated member, options by number as far as there are
      // options (a missing value is null), the tracking flag, and its own members past those.
      {Kind::ProductWithVariant, {"__variant", "sku"}, "S-new"},
      {Kind::ProductWithVariant, {"__variant", "_option1_name"}, "Color"},
      {Kind::ProductWithVariant, {"__variant", "_option1_value"}, "Red"},
      {Kind::ProductWithVariant, {"__variant", "_option2_name"}, "Size"},
      {Kind::ProductWithVariant, {"__variant", "_option2_value"}, std::nullopt},
      {Kind::ProductWithVariant, {"__variant", "_option3_name"}, "own-option3"},
      {Kind::ProductWithVariant, {"__variant", "_inventory_tracked"}, "1"},
      {Kind::ProductWithVariant, {"__variant", "inventoryItem", "unitCost", "amount"}, "3"},
      {Kind::ProductWithVariant, {"_option1_name"}, "product-option"},
      {Kind::ProductWithVariant, {"id"}, "P1"},
      {Kind::ProductWithVariant, {"_image1_src"}, "img-1"},
      // A variant row: its id is the variant's, the product's metafields and images are hidden.
      {Kind::VariantRow, {"id"}, "V1"},
      {Kind::VariantRow, {"mf_a", "value"}, std::nullopt},
      {Kind::VariantRow, {"_image1_src"}, std::nullopt},
      {Kind::VariantRow, {"title"}, "new"},
      {Kind::VariantRow, {"__variant", "sku"}, "S-new"},
      // Only the default variant: no option key at all, not even the record's own.
      {Kind::StrippedVariant, {"__variant", "_option1_name"}, std::nullopt},
      {Kind::StrippedVariant, {"__variant", "_option3_name"}, std::nullopt},
      {Kind::StrippedVariant, {"__variant", "_inventory_tracked"}, "1"},
  };
  MemberPositions record, variant_record;
  record.read(*product);
  variant_record.read(*variant_node);
  const VariantView variant(variant_record, false);
  const VariantView stripped(variant_record, true);
  std::uint32_t next_slot = 0;
  for (const Case& c : cases) {
    RowView row{&record, nullptr, images, false};
    if (c.kind == Kind::ProductWithVariant) row.variant = &variant;
    if (c.kind == Kind::StrippedVariant) row.variant = &stripped;
    if (c.kind == Kind::VariantRow) row = RowView{&record, &variant, {}, true};
    // With slots, as the rows' own paths have them.
    PlannedPath path = plan_path(c.path);
    next_slot = number_slots(std::span(&path, 1), next_slot);
    const Reached r = walk(row, path);
    std::string shown;
    for (const auto& k : c.path) shown += "/" + k;
    ASSERT_EQ(r.found(), c.cell.has_value()) << shown;
    if (!c.cell) continue;
    CellScratch scratch;
    EXPECT_EQ(cell_text(r, scratch), *c.cell) << shown;
    // The same key asked by its text reaches the same value.
    if (c.path.size() == 1) {
      EXPECT_EQ(row.member(c.path[0]).value, r.value) << shown;
    }
  }
}

TEST(RowView, WholeVariantRecordListsTheMadeUpKeysInOrder) {
  Arena arena;
  JsonParser parser;
  const JValue* product = *parser.parse(R"({"id":"P1"})", arena);
  const JValue* node = *parser.parse(
      R"({"sku":"a","selectedOptions":[{"name":"Color","value":"Red"}],"inventoryItem":{"tracked":false},"sku":"b"})",
      arena);
  MemberPositions record, variant_record;
  record.read(*product);
  variant_record.read(*node);
  const VariantView variant(variant_record, false);
  const RowView row{&record, &variant, {}, false};
  CellScratch scratch;
  EXPECT_EQ(cell_text(walk(row, plan_path({"__variant"})), scratch),
            R"({"_inventory_tracked":"0","_option1_name":"Color","_option1_value":"Red",)"
            R"("inventoryItem":{"tracked":false},"selectedOptions":[{"name":"Color","value":"Red"}],"sku":"b"})");
}
