#include "wire/arena.hpp"

#include <algorithm>
#include <cstring>

namespace velmorada::wire {
namespace {
// Memory kept across records; beyond it, blocks are handed back when a record is done.
constexpr std::size_t kKeptBytes = 4 * 1024 * 1024;
}  // namespace

void* Arena::allocate(std::size_t bytes, std::size_t align) {
  if (bytes == 0) bytes = 1;
  while (current_ < blocks_.size()) {
    Block& b = blocks_[current_];
    std::size_t start = (b.used + align - 1) & ~(align - 1);
    if (start + bytes <= b.size) {
      b.used = start + bytes;
      return b.data.get() + start;
    }
    if (current_ + 1 < blocks_.size()) {
      ++current_;
      blocks_[current_].used = 0;
      continue;
    }
    break;
  }
  Block nb;
  nb.size = std::max(block_size_, bytes);
  nb.data = std::make_unique_for_overwrite<char[]>(nb.size);
  blocks_.push_back(std::move(nb));
  current_ = blocks_.size() - 1;
  // operator new[] aligns to the default new alignment, which covers every value stored here.
  Block& b = blocks_.back();
  b.used = bytes;
  return b.data.get();
}

std::string_view Arena::copy(std::string_view text) {
  char* p = allocate_array<char>(text.size());
  if (!text.empty()) std::memcpy(p, text.data(), text.size());
  return {p, text.size()};
}

Arena::Mark Arena::mark() const {
  if (blocks_.empty()) return {};
  return {current_, blocks_[current_].used};
}

void Arena::rollback(Mark m) {
  if (blocks_.empty()) return;
  current_ = m.block;
  blocks_[current_].used = m.used;
}

void Arena::reset() {
  std::size_t kept = 0;
  std::size_t keep_count = 0;
  while (keep_count < blocks_.size() && kept + blocks_[keep_count].size <= kKeptBytes)
    kept += blocks_[keep_count++].size;
  if (keep_count == 0 && !blocks_.empty() && blocks_[0].size <= kKeptBytes) keep_count = 1;
  blocks_.resize(keep_count);
  for (auto& b : blocks_) b.used = 0;
  current_ = 0;
}

std::size_t Arena::reserved_bytes() const {
  std::size_t n = 0;
  for (const auto& b : blocks_) n += b.size;
  return n;
}

}  // namespace velmorada::wire
