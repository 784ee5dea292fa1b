#pragma once
// Labels found by id: an index over ids and their labels that keeps a copy of each pair, the id
// and its label side by side. The rows share one over the local cache, which nobody changes while
// they are made, and each row worker keeps one over the store's answers (LiveLabels), so no index
// is read while another thread adds to it.
//
// The rows ask for an id per metafield cell, and the ids of a large store are spread over more
// memory than stays in a core's cache while a worker streams through its lines: a lookup's cost
// is the memory it waits for. The slots lie in one flat table of 16 bytes each, holding the id's
// hash and where its pair is; the pair's lengths, the id and the label follow one another. A
// lookup then reads one slot and one short run of bytes, where a map (or an index over the map's
// nodes) sends it to a slot, a key's text and the node that holds the label, each elsewhere.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace velmorada::download {

class LabelIndex {
 public:
  LabelIndex() = default;
  // With room for `ids` ids from the start, so the table is not made again as it fills.
  explicit LabelIndex(std::size_t ids);
  // A second label for an id replaces the first, as the answers' order has it.
  void add(std::string_view id, std::string_view label);
  // The label of `id`, or none. The view stays good for as long as the index lives.
  std::optional<std::string_view> find(std::string_view id) const;
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

 private:
  struct Slot {
    std::size_t hash = 0;
    const char* pair = nullptr;  // none: the slot is free
  };
  // Where `id` is, or the free slot where it would go.
  std::size_t position(std::string_view id, std::size_t hash) const;
  void grow();
  // Room for a pair: its two lengths, then its id and label.
  const char* keep(std::string_view id, std::string_view label);

  std::vector<Slot> slots_;  // a power of two of them, at most half in use, so a probe ends soon
  std::size_t size_ = 0;
  // The pairs, in blocks that never move once made, so the views find() gave stay good.
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_left_ = 0;
  char* block_at_ = nullptr;
};

}  // namespace velmorada::download
