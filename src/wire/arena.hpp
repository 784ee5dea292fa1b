#pragma once
// Bump allocation for the values of one result record (its lines and everything parsed from
// them), released all at once when the record has been written. Keeps the hot path free of
// per-value heap allocations.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace velmorada::wire {

class Arena {
 public:
  explicit Arena(std::size_t block_size = 64 * 1024) : block_size_(block_size) {}
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  Arena(Arena&&) = default;
  Arena& operator=(Arena&&) = default;

  void* allocate(std::size_t bytes, std::size_t align);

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
    std::size_t used = 0;
  };
  std::size_t block_size_;
  std::vector<Block> blocks_;
  std::size_t current_ = 0;
};

}  // namespace velmorada::wire
