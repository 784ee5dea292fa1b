#include "download/label_index.hpp"

#include <functional>
#include <utility>

namespace velmorada::download {
namespace {

constexpr std::size_t kFirstSlots = 64;

std::size_t hash_of(std::string_view id) { return std::hash<std::string_view>{}(id); }

}  // namespace

LabelIndex::LabelIndex(std::size_t ids) {
  std::size_t slots = kFirstSlots;
  while (slots < ids * 2) slots *= 2;
  if (ids > 0) slots_.resize(slots);
}

std::size_t LabelIndex::position(std::string_view id, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.id || (s.hash == hash && std::string_view(s.id, s.id_size) == id)) return i;
  }
}

void LabelIndex::add(std::string_view id, std::string_view label) {
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const std::size_t hash = hash_of(id);
  Slot& s = slots_[position(id, hash)];
  if (!s.id) ++size_;
  // A view of an empty id may have no address; the slot needs one to count as taken.
  s = {hash, id.data() ? id.data() : "", id.size(), label};
}

std::optional<std::string_view> LabelIndex::find(std::string_view id) const {
  if (size_ == 0) return std::nullopt;
  const Slot& s = slots_[position(id, hash_of(id))];
  if (!s.id) return std::nullopt;
  return s.label;
}

void LabelIndex::grow() {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? kFirstSlots : slots_.size() * 2));
  for (const Slot& s : old)
    if (s.id) slots_[position(std::string_view(s.id, s.id_size), s.hash)] = s;
}

}  // namespace velmorada::download
