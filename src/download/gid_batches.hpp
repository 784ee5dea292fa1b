#pragma once
// Hands the metaobject ids the scan finds, in batches of a fixed size, from the scanning thread to
// the thread that asks the store for their labels, so the lookups run while the file is still
// being read. The last batch (the rest) goes over when the scan closes the queue, or earlier when
// rows being made wait for ids in it and an asker is free (from any thread).
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorada::download {

class GidBatches {
 public:
  explicit GidBatches(std::size_t batch_size) : batch_size_(batch_size) {}

  // Scanning side: one more id (each id once).
  void add(std::string_view gid) {
    std::lock_guard lock(mutex_);
    filling_.emplace_back(gid);
    if (filling_.size() == batch_size_) hand_over();
  }
  // Any thread: the first `ids` ids added are waited for (rows being made need them), so they go
  // over before the batch is full if an asker would otherwise have nothing to ask. While every
  // asker is busy the batch goes on gathering ids, and is cut short only once one is free: asking
  // for it sooner is not possible then, and a fuller batch spares the store a request.
  void hand_over_first(std::uint64_t ids) {
    std::lock_guard lock(mutex_);
    if (ids > needed_) needed_ = ids;
    if (waiting_ > 0) hand_over_needed();
  }
  // Scanning side, last: the rest goes over, then the end.
  void close() {
    std::lock_guard lock(mutex_);
    if (!filling_.empty()) hand_over();
    closed_ = true;
    ready_.notify_all();
  }

  // Asking side: the next batch, or none once the scan has closed and every batch was taken.
  std::optional<std::vector<std::string>> take() {
    std::unique_lock lock(mutex_);
    hand_over_needed();
    ++waiting_;
    ready_.wait(lock, [&] { return !full_.empty() || closed_; });
    --waiting_;
    if (full_.empty()) return std::nullopt;
    std::vector<std::string> batch = std::move(full_.front());
    full_.pop_front();
    return batch;
  }

 private:
  // Under the lock: the batch being gathered goes over when ids in it are waited for and no full
  // batch is there to ask first.
  void hand_over_needed() {
    if (full_.empty() && handed_ < needed_ && !filling_.empty()) hand_over();
  }
  // Under the lock.
  void hand_over() {
    handed_ += filling_.size();
    full_.push_back(std::move(filling_));
    filling_.clear();
    ready_.notify_all();
  }

  const std::size_t batch_size_;
  std::vector<std::string> filling_;
  std::uint64_t handed_ = 0;
  std::uint64_t needed_ = 0;  // of the ids added first, how many rows wait for
  unsigned waiting_ = 0;      // askers waiting for a batch
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::vector<std::string>> full_;
  bool closed_ = false;
};

}  // namespace velmorada::download
