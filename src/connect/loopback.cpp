/*
 * Wraps the socket calls with which a local listener takes connections, reads from them and
 * answers them. bind_listener makes the socket, local_port then tells which port the kernel chose,
 * and accept_pending hands out connections for receive, send_all and shutdown_write. An empty
 * optional means there is nothing now and the caller should poll again, while an error means the
 * call itself failed. Only send_all waits on its own.
 */
#include "connect/loopback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>

#include <fmt/format.h>

namespace velmorada::connect {

std::string system_error_text(int err) { return std::system_category().message(err); }

Fd& Fd::operator=(Fd&& o) noexcept {
  // Without this test a self-move would close the descriptor and then keep its number as if it
  // were open.
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

int Fd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

Result<Fd> bind_listener() {
  Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return fail(system_error_text(errno));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = 0;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return fail(system_error_text(errno));
  // A full accept queue makes the kernel drop new connections, so a burst of idle ones could hold
  // back the browser's callback for seconds of retries: take as many as the system allows.
  if (::listen(fd.get(), SOMAXCONN) != 0) return fail(system_error_text(errno));
  return fd;
}

Result<std::uint16_t> local_port(const Fd& listener) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return fail(system_error_text(errno));
  return ntohs(addr.sin_port);
}

Result<std::optional<Accepted>> accept_pending(const Fd& listener) {
  for (;;) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    // On Linux an accepted socket does not inherit the listener's non-blocking flag, so both flags
    // are asked for again here.
    int fd = ::accept4(listener.get(), reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      char ip[INET_ADDRSTRLEN] = {0};
      ::inet_ntop(AF_INET, &addr.sin_addr, ip, sizeof ip);
      return Accepted{Fd(fd), fmt::format("{}:{}", ip, ntohs(addr.sin_port))};
    }
    int err = errno;
    if (err == EINTR) continue;
    // The queue is empty, or the connection was reset before we took it: nothing to serve.
    if (err == EAGAIN || err == EWOULDBLOCK || err == ECONNABORTED || err == EPROTO) return std::nullopt;
    return fail(system_error_text(err));
  }
}

Result<std::optional<std::size_t>> receive(const Fd& fd, char* buf, std::size_t size) {
  for (;;) {
    ssize_t n = ::recv(fd.get(), buf, size, 0);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
    return fail(system_error_text(errno));
  }
}

int poll_timeout(Deadline deadline) {
  if (!deadline) return -1;
  // Rounding up turns the last 0.4 ms into 1; a 0 would make send_all report a timeout before the
  // deadline has passed.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

Result<void> send_all(const Fd& fd, std::string_view data, Deadline deadline) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; otherwise SIGPIPE would by
    // default end the process.
    ssize_t n = ::send(fd.get(), data.data(), data.size(), MSG_NOSIGNAL);
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd.get(), POLLOUT, 0};
      int timeout = poll_timeout(deadline);
      if (timeout == 0) return fail(system_error_text(ETIMEDOUT));
      // A poll that times out or is interrupted is not an error here: the loop tries to send once
      // more, and if there is still no room, poll_timeout decides whether time is left.
      if (::poll(&p, 1, timeout) < 0 && errno != EINTR) return fail(system_error_text(errno));
      continue;
    }
    return fail(system_error_text(n < 0 ? errno : EPIPE));
  }
  return {};
}

Result<void> shutdown_write(const Fd& fd) {
  if (::shutdown(fd.get(), SHUT_WR) != 0) return fail(system_error_text(errno));
  return {};
}

}  // namespace velmorada::connect
