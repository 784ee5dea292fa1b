#pragma once
// One event between threads of a test, such as a fake server's handler and the test itself: one
// side raises it, the other waits for it. A wait gives up after a long while and says so, so that
// an event that never comes fails a check instead of holding the test for ever.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velmorada::testing {

class Event {
 public:
  void raise() {
    std::lock_guard lock(mutex_);
    raised_ = true;
    changed_.notify_all();
  }
  // Whether the event came before the wait gave up.
  bool wait(std::chrono::seconds patience = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [&] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

}  // namespace velmorada::testing
