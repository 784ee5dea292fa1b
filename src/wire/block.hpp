#pragma once
// A block of a transfer's body, with room for kBytes. The room is cut from 2 MiB regions that the
// kernel is asked to back with huge pages: while a body is read, a few MiB of blocks go round (the
// queue's and those the reading still holds), and with 4 KiB pages every page of them costs a
// fault at its first touch, which on a virtual machine is dear; a huge page costs one fault for
// 512 of them. Room given back goes to the next block made, touched already; the regions go back
// to the system once no block holds any of their room, so an idle process keeps none.
#include <cstddef>
#include <string_view>

namespace velmorada::wire {

class Block {
 public:
  static constexpr std::size_t kBytes = 256 * 1024;

  Block() = default;  // without room, as a moved-from block is
  // An empty block with room for kBytes. Throws std::bad_alloc when no room can be mapped.
  static Block with_room();
  ~Block();
  Block(Block&& other) noexcept;
  Block& operator=(Block&& other) noexcept;
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  const char* data() const { return data_; }
  char* data() { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool has_room() const { return data_ != nullptr; }
  std::size_t room_left() const { return data_ ? kBytes - size_ : 0; }
  // At most room_left() bytes.
  void append(std::string_view bytes);
  // For a read straight into the room: where its unfilled part starts, and then how many bytes
  // the read put there (at most room_left()). The bytes held before stay where they are.
  char* unfilled() { return data_ + size_; }
  void filled(std::size_t n) { size_ += n; }
  void clear() { size_ = 0; }
  // Read as its bytes wherever text is read, as a string is.
  operator std::string_view() const { return {data_, size_}; }

 private:
  explicit Block(char* room) : data_(room) {}

  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// How many regions the blocks' room takes now, for tests of its giving back.
std::size_t block_regions_mapped();

}  // namespace velmorada::wire
