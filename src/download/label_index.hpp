#pragma once
// Labels found by id without copying them: an index over ids and labels that another owner keeps
// in place (the local cache's map, the store's answers in LiveLabels). The rows share one over
// the cache, which nobody changes while they are made, and each row worker keeps one over the
// answers, so no index is read while another thread adds to it.
//
// The rows ask for an id per metafield cell, and the ids of a large store are spread over more
// memory than stays in a core's cache while a worker streams through its lines: a lookup's cost
// is the memory it waits for. The slots lie in one flat table and hold each id's hash and where
// its text and its label are, so a lookup reads one slot and then the id's and the label's text,
// both known from the slot, instead of following a bucket to a node and the node to the key.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorada::download {

class LabelIndex {
 public:
  LabelIndex() = default;
  // With room for `ids` ids from the start, so the table is not made again as it fills.
  explicit LabelIndex(std::size_t ids);
  // The texts of `id` and `label` must stay where they are, unchanged, for as long as the index
  // is used. A second label for an id replaces the first, as the answers' order has it.
  void add(std::string_view id, std::string_view label);
  // The label of `id`, or none.
  std::optional<std::string_view> find(std::string_view id) const;
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

 private:
  struct Slot {
    std::size_t hash = 0;
    const char* id = nullptr;  // none: the slot is free
    std::size_t id_size = 0;
    std::string_view label;
  };
  // Where `id` is, or the free slot where it would go.
  std::size_t position(std::string_view id, std::size_t hash) const;
  void grow();

  std::vector<Slot> slots_;  // a power of two of them, at most half in use, so a probe ends soon
  std::size_t size_ = 0;
};

}  // namespace velmorada::download
