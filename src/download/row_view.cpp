/*
 * Resolves planned column paths against one CSV row without building a merged record. plan_path
 * classifies the keys and number_slots numbers them; for each row, walk gives the first key to
 * RowView::member, which picks between the variant view, an image and the record, and looks up
 * later keys in whatever was reached. Results are pointers into the records, the images or static
 * constants, so they must not outlive those.
 */
#include "download/row_view.hpp"

#include <algorithm>

namespace velmorada::download {
namespace {

// The constants are static because callers keep the address; any text other than "1" reads as "0".
const JValue& text_value(std::string_view s) {
  static const JValue one = JValue::make_string("1");
  static const JValue zero = JValue::make_string("0");
  return s == "1" ? one : zero;
}

// 1..3 for "_option<j>_name" / "_option<j>_value", with `is_value` telling which; 0 otherwise.
int option_key_number(std::string_view key, bool& is_value) {
  constexpr std::string_view kPrefix = "_option";
  // 13 is the length of "_option1_name", so the digit at index 7 exists. "_option12_name" leaves
  // "2_name" after the digit and gives 0.
  if (key.size() < 13 || !key.starts_with(kPrefix)) return 0;
  char j = key[kPrefix.size()];
  if (j < '1' || j > '3') return 0;
  std::string_view rest = key.substr(kPrefix.size() + 1);
  if (rest == "_name") is_value = false;
  else if (rest == "_value") is_value = true;
  else return 0;
  return j - '0';
}

}  // namespace

VariantView::VariantView(MemberPositions& node, bool strip_options) : node_(&node), strip_options_(strip_options) {
  // For a non-object both pointers stay null, and member() and members() then yield nothing.
  if (!this->node()->is_object()) return;
  if (const JValue* opts = this->node()->find("selectedOptions"); opts && opts->is_array()) options_ = opts;
  if (const JValue* item = this->node()->find("inventoryItem"); item && item->is_object()) {
    const JValue* tracked = item->find("tracked");
    if (tracked && tracked->is_bool()) tracked_ = &text_value(tracked->is_true() ? "1" : "0");
  }
}

const JValue* VariantView::member(std::string_view key) const { return member(PathKey(key)); }

const JValue* VariantView::member(const PathKey& key) const {
  if (!node()->is_object()) return nullptr;
  if (strip_options_ && key.option_key) return nullptr;
  // Option j reads element j - 1. With two options, "_option3_name" falls through to the record's
  // own member of that name. An element lacking the text gives JSON null, not a null pointer, so
  // its key stays visible.
  if (options_ && key.option > 0 && static_cast<std::uint32_t>(key.option) <= options_->size) {
    const JValue& element = options_->array()[key.option - 1];
    const JValue* v = element.find(key.option_value ? "value" : "name");
    return v ? v : &JValue::null_value();
  }
  if (tracked_ && key.tracked) return tracked_;
  return node_->find(key.text, key.slot);
}

std::vector<std::pair<std::string_view, const JValue*>> VariantView::members() const {
  std::vector<std::pair<std::string_view, const JValue*>> out;
  if (!node()->is_object()) return out;
  static constexpr std::string_view kOptionKeys[] = {"_option1_name",  "_option1_value", "_option2_name",
                                                     "_option2_value", "_option3_name",  "_option3_value"};
  // Names are gathered first with null values, so the sort orders by key alone and duplicates
  // become neighbours for unique.
  for (const auto& m : node()->object()) out.emplace_back(m.key, nullptr);
  if (options_)
    for (std::size_t k = 0; k < std::min<std::size_t>(options_->size, 3) * 2; ++k)
      out.emplace_back(kOptionKeys[k], nullptr);
  if (tracked_) out.emplace_back("_inventory_tracked", nullptr);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            out.end());
  // Resolving through member() keeps the list in step with single lookups: stripped option keys
  // come back null and drop out.
  std::erase_if(out, [&](auto& kv) {
    kv.second = member(kv.first);
    return kv.second == nullptr;
  });
  return out;
}

std::size_t image_key_number(std::string_view key, bool& alt) {
  constexpr std::string_view kPrefix = "_image";
  // Room for the prefix, one digit and a four-byte suffix keeps prefix and suffix from
  // overlapping.
  if (key.size() < kPrefix.size() + 5 || !key.starts_with(kPrefix)) return 0;
  std::string_view suffix = key.substr(key.size() - 4);
  if (suffix == "_src") alt = false;
  else if (suffix == "_alt") alt = true;
  else return 0;
  std::string_view digits = key.substr(kPrefix.size(), key.size() - kPrefix.size() - 4);
  // Eighteen digits cannot overflow a 64-bit size_t. "_image12_alt" gives 1 * 10 + 2 = 12, while
  // "_image0_src" gives 0.
  if (digits.empty() || digits.size() > 18 || digits[0] == '0') return 0;
  std::size_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

PathKey::PathKey(std::string_view key)
    : text(key),
      id(key == "id"),
      variant(key == "__variant"),
      metafield(key.starts_with("mf_")),
      image_key(key.starts_with("_image")),
      option_key(key.starts_with("_option")),
      tracked(key == "_inventory_tracked") {
  // image_alt and option_value mean something only when their number is above 0.
  image = image_key_number(key, image_alt);
  option = option_key_number(key, option_value);
}

Reached RowView::member(const PathKey& key) const {
  if (!record->record().is_object()) return {};
  if (variant_row) {
    if (key.metafield || key.image_key) return {};
    // A variant without an "id" falls through to the record's own.
    if (key.id && variant)
      if (const JValue* id = variant->member(key)) return {id, nullptr};
  }
  if (variant && key.variant) return {nullptr, variant};
  // An image number past the list, or an image without alternative text, also falls through to the
  // record's member of that name.
  if (key.image > 0 && key.image <= images.size()) {
    const ImageRef& img = images[key.image - 1];
    if (!key.image_alt) return {img.url, nullptr};
    if (img.alt) return {img.alt, nullptr};
  }
  return {record->find(key.text, key.slot), nullptr};
}

PlannedPath plan_path(const KeyPath& path) {
  PlannedPath planned;
  planned.reserve(path.size());
  for (const std::string& key : path) planned.emplace_back(key);
  return planned;
}

std::uint32_t number_slots(std::span<PlannedPath> paths, std::uint32_t next) {
  // Equal key texts still get different slots: paths of two and one keys from 5 take 5, 6 and 7,
  // and 8 is returned.
  for (PlannedPath& path : paths)
    for (PathKey& key : path) key.slot = next++;
  return next;
}

Reached walk(const RowView& row, const PlannedPath& path) {
  if (path.empty()) return {&row.record->record(), nullptr};
  Reached cur = row.member(path[0]);
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (cur.variant) {
      // The variant is cleared after one step, so its made-up keys are visible only directly below
      // "__variant".
      cur = {cur.variant->member(path[i]), nullptr};
    } else if (cur.value && cur.value->is_object()) {
      // Nested objects are searched by text alone, since slots serve only MemberPositions lookups.
      cur = {cur.value->find(path[i].text), nullptr};
    } else {
      return {};
    }
  }
  return cur;
}

}  // namespace velmorada::download
