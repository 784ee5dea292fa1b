#pragma once
// How many metaobject ids the scan had found by the end of each line, so the rows of a chunk wait
// only for the ids of the lines up to the chunk's end, not for those the scan has found since.
// The scan notes the count after each line; the reading side asks with its line number, which
// only grows, so what lies behind it is let go.
#include <cstdint>
#include <deque>
#include <mutex>

namespace velmorada::download {

class IdsByLine {
 public:
  // Scanning side: the next line is read, and `ids` ids were found up to its end.
  void note(std::uint64_t ids) {
    ++lines_;
    if (ids == last_ids_) return;
    last_ids_ = ids;
    std::lock_guard lock(mutex_);
    grew_.push_back({lines_, ids});
  }

  // Reading side: the ids found in the file's first `lines` lines (asked with a `lines` that never
  // shrinks).
  std::uint64_t ids_in_first(std::uint64_t lines) {
    std::lock_guard lock(mutex_);
    while (grew_.size() >= 2 && grew_[1].line <= lines) grew_.pop_front();
    return !grew_.empty() && grew_.front().line <= lines ? grew_.front().ids : 0;
  }

 private:
  struct Grew {
    std::uint64_t line;  // the line that took the count to `ids`
    std::uint64_t ids;
  };
  // The scanning side's own.
  std::uint64_t lines_ = 0;
  std::uint64_t last_ids_ = 0;

  std::mutex mutex_;
  std::deque<Grew> grew_;  // one entry per line that found a new id, from the oldest still asked for
};

}  // namespace velmorada::download
