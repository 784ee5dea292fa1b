#pragma once
// Labels the store answers while the rows are already being made. Each answered batch is
// appended, and what is appended stays where it is (a deque does not move its elements as it
// grows): before each chunk a worker adds what it has not seen yet to an index of its own, so no
// index is read while another thread adds to it, and no worker copies the labels.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "download/label_index.hpp"

namespace velmorada::download {

// Ids with the labels the store answered for them, in the order asked.
using AnsweredLabels = std::vector<std::pair<std::string, std::string>>;

class LiveLabels {
 public:
  // Asking side: one more batch of `ids` answered, with the labels of those that have one.
  void answered(std::size_t ids, AnsweredLabels labels) {
    std::lock_guard lock(mutex_);
    for (auto& l : labels) added_.push_back(std::move(l));
    answered_ += ids;
    if (on_change_) on_change_();
  }
  // Asking side: a batch failed, or no request could be made. Rows made with these labels are not
  // kept then, so nobody waits for more.
  void give_up() {
    std::lock_guard lock(mutex_);
    answered_ = std::numeric_limits<std::uint64_t>::max();
    if (on_change_) on_change_();
  }
  std::uint64_t ids_answered() const { return answered_; }
  bool given_up() const { return answered_ == std::numeric_limits<std::uint64_t>::max(); }

  // Worker side: the labels from position `from` on go into `into`. Answers the next position.
  std::size_t index_since(std::size_t from, LabelIndex& into) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = from; i < added_.size(); ++i) into.add(added_[i].first, added_[i].second);
    return added_.size();
  }
  // Called (under this object's lock) whenever more ids are answered.
  void on_change(std::function<void()> f) {
    std::lock_guard lock(mutex_);
    on_change_ = std::move(f);
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::pair<std::string, std::string>> added_;
  std::atomic<std::uint64_t> answered_ = 0;
  std::function<void()> on_change_;
};

}  // namespace velmorada::download
