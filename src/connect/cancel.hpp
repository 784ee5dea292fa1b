#pragma once
// Ending a browser connect that waits for the browser: every waiting attempt holds a CancelSignal,
// whose descriptor its poll loop watches, and cancel_waiting() wakes all of them at once.
#include <memory>

#include "error/error.hpp"

namespace velmorada::connect {

class CancelSignal {
 public:
  // A new signal, registered until it is destroyed.
  static Result<std::unique_ptr<CancelSignal>> open();
  ~CancelSignal();
  CancelSignal(const CancelSignal&) = delete;
  CancelSignal& operator=(const CancelSignal&) = delete;

  // Readable once the attempt is to end.
  int fd() const { return fd_; }

 private:
  explicit CancelSignal(int fd) : fd_(fd) {}
  int fd_;
};

// Signals every registered attempt; answers how many there were.
std::size_t cancel_waiting();

}  // namespace velmorada::connect
