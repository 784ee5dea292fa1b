#pragma once
// The few socket operations of the browser connect's listener on 127.0.0.1. Every socket is
// non-blocking and close-on-exec; waiting happens in the caller's poll loop. Failures are the
// system's text for the error.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "error/error.hpp"

namespace velmorada::connect {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;  // none: wait without limit

// The system's text for an errno value.
std::string system_error_text(int err);

// Owns one file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  int get() const { return fd_; }
  int release();

 private:
  int fd_ = -1;
};

// A listening socket on 127.0.0.1 at a port the system picks.
Result<Fd> bind_listener();
Result<std::uint16_t> local_port(const Fd& listener);

struct Accepted {
  Fd fd;
  std::string peer;  // "address:port"
};
// Takes one queued connection; none when the queue is empty (or the peer gave up meanwhile).
Result<std::optional<Accepted>> accept_pending(const Fd& listener);

// Receives what is there; 0 bytes means the peer closed its side. None when nothing is waiting.
Result<std::optional<std::size_t>> receive(const Fd& fd, char* buf, std::size_t size);

// Sends all of `data`, waiting for room in the socket buffer until `deadline`.
Result<void> send_all(const Fd& fd, std::string_view data, Deadline deadline);

// Closes the writing direction, so the browser sees the end of the answer.
Result<void> shutdown_write(const Fd& fd);

// Milliseconds for poll() until `deadline` (rounded up), -1 without a deadline.
int poll_timeout(Deadline deadline);

}  // namespace velmorada::connect
