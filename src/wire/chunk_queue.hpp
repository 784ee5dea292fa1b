#pragma once
// Hands a transfer's body from the thread that receives it (and decrypts it) to the thread that
// reads its lines, in order. Chunks are gathered into blocks of kBlock bytes; at most kWaiting
// full blocks wait at a time and blocks are reused, so memory stays a few MiB whatever the body's
// size. The blocks' room is a wire::Block's, which costs few page faults at its first touch.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/block.hpp"

namespace velmorada::wire {

class ChunkQueue {
 public:
  static constexpr std::size_t kBlock = Block::kBytes;
  // 2 MiB of full blocks at most: enough for the receiving to go on while the reading thread
  // waits a few milliseconds for its own readers, instead of leaving the socket unread. Every
  // block costs its memory's first touch once, and while the reading keeps up fewer wait anyway.
  // Once stopped at that, the receiving waits until half of them are taken, so it is woken once
  // for several blocks rather than once for each.
  static constexpr std::size_t kWaiting = 8;

  // Receiving side. False once the reader has stopped: the transfer should end.
  bool put(std::string_view chunk) {
    while (!chunk.empty()) {
      if (stopped()) return false;
      if (!filling_.has_room()) filling_ = Block::with_room();
      std::size_t n = std::min(chunk.size(), filling_.room_left());
      filling_.append(chunk.substr(0, n));
      chunk.remove_prefix(n);
      if (filling_.room_left() == 0) hand_over();
    }
    return !stopped();
  }
  // Receiving side, last: whatever is gathered goes over, then the end.
  void close() {
    if (!filling_.empty()) hand_over();
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }

  // Reading side: the next block (empty optional at the end). Give it back with recycle().
  std::optional<Block> take() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !full_.empty() || closed_; });
    if (full_.empty()) return std::nullopt;
    Block block = std::move(full_.front());
    full_.pop_front();
    const bool room = full_.size() <= kWaiting / 2;
    lock.unlock();
    // Outside the lock, so the receiving side does not wake only to wait for it.
    if (room) room_.notify_all();
    return block;
  }
  void recycle(Block block) {
    block.clear();
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(block));
  }
  // Reading side: no more blocks are wanted; the receiving side stops at its next chunk.
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    room_.notify_all();
  }
  // Either side: whether the reader has stopped.
  bool stopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
  }

 private:
  void hand_over() {
    std::unique_lock lock(mutex_);
    if (full_.size() >= kWaiting) room_.wait(lock, [&] { return full_.size() <= kWaiting / 2 || stopped_; });
    if (stopped_) {
      filling_.clear();
      return;
    }
    full_.push_back(std::move(filling_));
    filling_ = Block();
    if (!spare_.empty()) {
      filling_ = std::move(spare_.back());
      spare_.pop_back();
    }
    lock.unlock();
    ready_.notify_all();
  }

  Block filling_;  // receiving side only
  std::mutex mutex_;
  std::condition_variable ready_;  // a full block or the end
  std::condition_variable room_;   // space in the queue or a stop
  std::deque<Block> full_;
  std::vector<Block> spare_;
  bool closed_ = false;
  bool stopped_ = false;
};

}  // namespace velmorada::wire
