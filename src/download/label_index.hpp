#pragma once
// Labels found by id without copying them: an index over ids and labels that another owner keeps
// (the store's answers, which LiveLabels holds in place). Each row worker keeps one, so no thread
// reads an index while another adds to it, and the texts are shared rather than copied for every
// worker. The slots lie in one flat table and keep each id's hash: a lookup hashes the id once and
// reads an id's text only where the hash matches.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmorada::download {

class LabelIndex {
 public:
  // `id` and `label` must stay where they are for as long as the index is used. A second label
  // for an id replaces the first, as the answers' order has it.
  void add(const std::string& id, const std::string& label);
  // The label of `id`, or none.
  const std::string* find(std::string_view id) const;
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

 private:
  struct Slot {
    std::size_t hash = 0;
    const std::string* id = nullptr;  // none: the slot is free
    const std::string* label = nullptr;
  };
  // Where `id` is, or the free slot where it would go.
  std::size_t position(std::string_view id, std::size_t hash) const;
  void grow();

  std::vector<Slot> slots_;  // a power of two of them, at most half in use, so a probe ends soon
  std::size_t size_ = 0;
};

}  // namespace velmorada::download
