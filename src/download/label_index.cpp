/*
 * An open-addressing hash table whose slots point to pairs packed into blocks of bytes. Adding
 * makes room in the table first, then probes for the id's slot and copies the pair in; finding
 * runs the same probe and reads the label behind the id. Both rely on the table keeping free
 * slots, since a probe for an absent id stops only at one.
 */
#include "download/label_index.hpp"

#include <cstring>
#include <functional>
#include <utility>

namespace velmorada::download {
namespace {

constexpr std::size_t kFirstSlots = 64;
constexpr std::size_t kBlockBytes = 64 * 1024;

struct Sizes {
  std::uint32_t id = 0;
  std::uint32_t label = 0;
};

std::size_t hash_of(std::string_view id) { return std::hash<std::string_view>{}(id); }

Sizes pair_sizes(const char* pair) {
  Sizes s;
  std::memcpy(&s, pair, sizeof s);
  return s;
}

std::string_view pair_id(const char* pair) { return {pair + sizeof(Sizes), pair_sizes(pair).id}; }

std::string_view pair_label(const char* pair) {
  const Sizes s = pair_sizes(pair);
  return {pair + sizeof(Sizes) + s.id, s.label};
}

}  // namespace

LabelIndex::LabelIndex(std::size_t ids) {
  std::size_t slots = kFirstSlots;
  while (slots < ids * 2) slots *= 2;
  // For 100 ids the slots go 64, 128, 256; for none the table stays empty until the first add
  // grows it.
  if (ids > 0) slots_.resize(slots);
}

// Needs a non-empty table: with no slots the mask would wrap around. Comparing hashes first spares
// reading the pair's bytes for most mismatches.
std::size_t LabelIndex::position(std::string_view id, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.pair || (s.hash == hash && pair_id(s.pair) == id)) return i;
  }
}

const char* LabelIndex::keep(std::string_view id, std::string_view label) {
  const std::size_t need = sizeof(Sizes) + id.size() + label.size();
  char* at = nullptr;
  if (need > kBlockBytes) {
    // A pair larger than a block gets one of its own; the current block keeps its room.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(need));
    at = blocks_.back().get();
  } else {
    // Each pair starts aligned for its lengths.
    const std::size_t room = (need + alignof(Sizes) - 1) & ~(alignof(Sizes) - 1);
    // The rest of the old block is left unused. A need of 19 bytes takes 20, so the next lengths
    // start aligned.
    if (room > block_left_) {
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
      block_at_ = blocks_.back().get();
      block_left_ = kBlockBytes;
    }
    at = block_at_;
    block_at_ += room;
    block_left_ -= room;
  }
  const Sizes s{static_cast<std::uint32_t>(id.size()), static_cast<std::uint32_t>(label.size())};
  std::memcpy(at, &s, sizeof s);
  if (!id.empty()) std::memcpy(at + sizeof s, id.data(), id.size());
  if (!label.empty()) std::memcpy(at + sizeof s + id.size(), label.data(), label.size());
  return at;
}

void LabelIndex::add(std::string_view id, std::string_view label) {
  // Must come before the slot is looked up, as growing replaces the table the reference points
  // into.
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const std::size_t hash = hash_of(id);
  Slot& s = slots_[position(id, hash)];
  if (!s.pair) ++size_;
  // A replaced pair's bytes stay in their block, so views of the old label still read it.
  s = {hash, keep(id, label)};
}

std::optional<std::string_view> LabelIndex::find(std::string_view id) const {
  if (size_ == 0) return std::nullopt;
  const Slot& s = slots_[position(id, hash_of(id))];
  if (!s.pair) return std::nullopt;
  return pair_label(s.pair);
}

void LabelIndex::grow() {
  // Only slots move, placed again by their stored hash under the wider mask.
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? kFirstSlots : slots_.size() * 2));
  for (const Slot& s : old)
    if (s.pair) slots_[position(pair_id(s.pair), s.hash)] = s;
}

}  // namespace velmorada::download
