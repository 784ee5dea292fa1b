#include "wire/arena.hpp"

#include <algorithm>
#include <cstring>

namespace velmorada::wire {
namespace {
// Memory kept across records; beyond it, blocks are handed back when a record is done.
constexpr std::size_t kKeptBytes = 4 * 1024 * 1024;
}  // namespace

void Arena::use_block(std::size_t index, std::size_t used) {
  current_ = index;
  Block& b = blocks_[index];
  next_ = b.data.get() + used;
  limit_ = b.data.get() + b.size;
}

void* Arena::next_block(std::size_t bytes, std::size_t align) {
  // A request for nothing gets a byte of its own, which the current block may still have.
  if (bytes == 0) return allocate(1, align);
  // Blocks after the current one were kept by reset() or left by rollback(): whole room each.
  while (current_ + 1 < blocks_.size()) {
    use_block(current_ + 1, 0);
    if (bytes <= blocks_[current_].size) {
      next_ += bytes;
      return blocks_[current_].data.get();
    }
  }
  // operator new[] aligns a block to the default new alignment; its size is made a multiple of it.
  constexpr std::size_t kAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
  Block nb;
  nb.size = (std::max(block_size_, bytes) + kAlign - 1) & ~(kAlign - 1);
  nb.data = std::make_unique_for_overwrite<char[]>(nb.size);
  blocks_.push_back(std::move(nb));
  use_block(blocks_.size() - 1, bytes);
  return blocks_.back().data.get();
}

std::string_view Arena::copy(std::string_view text) {
  char* p = allocate_array<char>(text.size());
  if (!text.empty()) std::memcpy(p, text.data(), text.size());
  return {p, text.size()};
}

Arena::Mark Arena::mark() const {
  if (blocks_.empty()) return {};
  return {current_, static_cast<std::size_t>(next_ - blocks_[current_].data.get())};
}

void Arena::rollback(Mark m) {
  if (blocks_.empty()) return;
  use_block(m.block, m.used);
}

void Arena::reset() {
  std::size_t kept = 0;
  std::size_t keep_count = 0;
  while (keep_count < blocks_.size() && kept + blocks_[keep_count].size <= kKeptBytes)
    kept += blocks_[keep_count++].size;
  if (keep_count == 0 && !blocks_.empty() && blocks_[0].size <= kKeptBytes) keep_count = 1;
  blocks_.resize(keep_count);
  if (blocks_.empty()) {
    current_ = 0;
    next_ = limit_ = nullptr;
  } else {
    use_block(0, 0);
  }
}

std::size_t Arena::reserved_bytes() const {
  std::size_t n = 0;
  for (const auto& b : blocks_) n += b.size;
  return n;
}

}  // namespace velmorada::wire
