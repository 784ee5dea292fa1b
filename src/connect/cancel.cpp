#include "connect/cancel.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <vector>

#include "connect/loopback.hpp"

namespace velmorada::connect {
namespace {

std::mutex g_mutex;
std::vector<int> g_waiting;  // descriptors of the registered signals

}  // namespace

Result<std::unique_ptr<CancelSignal>> CancelSignal::open() {
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return fail(system_error_text(errno));
  std::lock_guard lock(g_mutex);
  g_waiting.push_back(fd);
  return std::unique_ptr<CancelSignal>(new CancelSignal(fd));
}

CancelSignal::~CancelSignal() {
  {
    std::lock_guard lock(g_mutex);
    std::erase(g_waiting, fd_);
  }
  ::close(fd_);
}

std::size_t cancel_waiting() {
  std::lock_guard lock(g_mutex);
  const std::uint64_t one = 1;
  // An eventfd only refuses a write when its counter is full, which still leaves it readable.
  for (int fd : g_waiting) (void)!::write(fd, &one, sizeof one);
  return g_waiting.size();
}

}  // namespace velmorada::connect
