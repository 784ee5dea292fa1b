#include "download/label_index.hpp"

#include <functional>
#include <utility>

namespace velmorada::download {
namespace {

constexpr std::size_t kFirstSlots = 64;

std::size_t hash_of(std::string_view id) { return std::hash<std::string_view>{}(id); }

}  // namespace

std::size_t LabelIndex::position(std::string_view id, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.id || (s.hash == hash && *s.id == id)) return i;
  }
}

void LabelIndex::add(const std::string& id, const std::string& label) {
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const std::size_t hash = hash_of(id);
  Slot& s = slots_[position(id, hash)];
  if (!s.id) ++size_;
  s = {hash, &id, &label};
}

const std::string* LabelIndex::find(std::string_view id) const {
  if (size_ == 0) return nullptr;
  return slots_[position(id, hash_of(id))].label;
}

void LabelIndex::grow() {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? kFirstSlots : slots_.size() * 2));
  for (const Slot& s : old)
    if (s.id) slots_[position(*s.id, s.hash)] = s;
}

}  // namespace velmorada::download
