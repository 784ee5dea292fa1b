#pragma once
// Bump allocation for the values of one result record (its lines and everything parsed from
// them), released all at once when the record has been written. Keeps the hot path free of
// per-value heap allocations.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace velmorada::wire {

class Arena {
 public:
  explicit Arena(std::size_t block_size = 64 * 1024) : block_size_(block_size) {}
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  // The arena moved from is left empty, its room gone with its blocks.
  Arena(Arena&& other) noexcept
      : block_size_(other.block_size_),
        blocks_(std::move(other.blocks_)),
        current_(std::exchange(other.current_, 0)),
        next_(std::exchange(other.next_, nullptr)),
        limit_(std::exchange(other.limit_, nullptr)) {}
  Arena& operator=(Arena&& other) noexcept {
    block_size_ = other.block_size_;
    blocks_ = std::move(other.blocks_);
    other.blocks_.clear();
    current_ = std::exchange(other.current_, 0);
    next_ = std::exchange(other.next_, nullptr);
    limit_ = std::exchange(other.limit_, nullptr);
    return *this;
  }

  // `align` is at most the default new alignment, which every block's start and size are a
  // multiple of: the aligned position never passes the block's end. Inline for the room left in
  // the current block, as every object and list the JSON reader reads takes some and a call each
  // cost more than the rest of the work. (`bytes - 1` sends a request for nothing on to
  // next_block, which gives it a byte of its own.)
  void* allocate(std::size_t bytes, std::size_t align) {
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(next_) + align - 1) & ~(align - 1);
    if (bytes - 1 < reinterpret_cast<std::uintptr_t>(limit_) - at) [[likely]] {
      next_ = reinterpret_cast<char*>(at + bytes);
      return next_ - bytes;
    }
    return next_block(bytes, align);
  }

  template <class T>
  T* allocate_array(std::size_t n) {
    return static_cast<T*>(allocate(n * sizeof(T), alignof(T)));
  }

  std::string_view copy(std::string_view text);

  struct Mark {
    std::size_t block = 0;
    std::size_t used = 0;
  };
  Mark mark() const;
  // Frees everything allocated since `m` (used to drop a line that did not parse).
  void rollback(Mark m);

  // Frees everything. Keeps a little memory for the next record, so a steady stream of records
  // of similar size allocates nothing; an unusually large record's memory is returned.
  void reset();

  std::size_t reserved_bytes() const;

 private:
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
  };
  // allocate() when the current block lacks the room: the next kept block, or a new one.
  void* next_block(std::size_t bytes, std::size_t align);
  void use_block(std::size_t index, std::size_t used);

  std::size_t block_size_;
  std::vector<Block> blocks_;
  std::size_t current_ = 0;
  // The free room of blocks_[current_] (both null while there are no blocks).
  char* next_ = nullptr;
  char* limit_ = nullptr;
};

}  // namespace velmorada::wire
