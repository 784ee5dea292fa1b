#include "wire/block.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace velmorada::wire {
namespace {

constexpr std::size_t kRegion = std::size_t{2} << 20;  // one huge page
static_assert(kRegion % Block::kBytes == 0);

// The room of every block of the process. A region is mapped when no room is free and is
// unmapped, with all the others, once every block's room is back.
class Pool {
 public:
  char* take() {
    std::lock_guard lock(mutex_);
    if (free_.empty() && !map_region()) return nullptr;
    char* room = free_.back();
    free_.pop_back();
    ++out_;
    return room;
  }
  void give_back(char* room) {
    std::lock_guard lock(mutex_);
    free_.push_back(room);
    if (--out_ > 0) return;
    for (char* region : regions_) ::munmap(region, kRegion);
    regions_.clear();
    free_.clear();
  }
  std::size_t regions() {
    std::lock_guard lock(mutex_);
    return regions_.size();
  }

 private:
  bool map_region() {
    // A huge page needs a region aligned to its size: twice the size is mapped and the ends that
    // lie outside the aligned region are cut off.
    void* mapped = ::mmap(nullptr, 2 * kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    const auto from = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (from + kRegion - 1) & ~(kRegion - 1);
    if (start > from) ::munmap(mapped, start - from);
    if (const std::uintptr_t end = start + kRegion; from + 2 * kRegion > end)
      ::munmap(reinterpret_cast<void*>(end), from + 2 * kRegion - end);
    char* region = reinterpret_cast<char*>(start);
    // Only a wish: where huge pages are off, the region has ordinary pages and works the same.
    ::madvise(region, kRegion, MADV_HUGEPAGE);
    regions_.push_back(region);
    // Handed out from the region's start, so a download that needs few blocks touches little.
    for (std::size_t at = kRegion; at > 0; at -= Block::kBytes) free_.push_back(region + at - Block::kBytes);
    return true;
  }

  std::mutex mutex_;
  std::vector<char*> regions_;
  std::vector<char*> free_;
  std::size_t out_ = 0;
};

// Never destroyed: a block that a thread still holds while the process exits gives its room back
// after the statics are gone, and the process unmaps everything at its end anyway.
Pool& pool() {
  static Pool* const p = new Pool;
  return *p;
}

}  // namespace

Block Block::with_room() {
  char* room = pool().take();
  if (!room) throw std::bad_alloc();
  return Block(room);
}

Block::~Block() {
  if (data_) pool().give_back(data_);
}

Block::Block(Block&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

Block& Block::operator=(Block&& other) noexcept {
  if (this != &other) {
    if (data_) pool().give_back(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void Block::append(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

std::size_t block_regions_mapped() { return pool().regions(); }

}  // namespace velmorada::wire
