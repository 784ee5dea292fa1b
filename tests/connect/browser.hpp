#pragma once
// Plays the browser and the connection bridge for connect_shopify: reads the install URL the
// command opened and talks to its loopback listener over real TCP.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "connect/form_urlencoded.hpp"

namespace velmorada::testing {

struct Install {
  std::string url;
  std::string base;  // before "?"
  velmorada::connect::Pairs query;
  std::uint16_t port = 0;
  std::string path;  // the callback path the bridge is to send the browser back to
  std::string shop;
};

inline Install parse_install(const std::string& url) {
  Install i;
  i.url = url;
  auto q = url.find('?');
  i.base = url.substr(0, q);
  i.query = velmorada::connect::parse(q == std::string::npos ? "" : url.substr(q + 1));
  if (auto* p = velmorada::connect::first(i.query, "port")) i.port = static_cast<std::uint16_t>(std::stoi(*p));
  if (auto* p = velmorada::connect::first(i.query, "path")) i.path = *p;
  if (auto* p = velmorada::connect::first(i.query, "shop")) i.shop = *p;
  return i;
}

// One TCP connection to the listener.
class Socket {
 public:
  explicit Socket(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
      throw std::runtime_error("cannot connect to the loopback listener");
    timeval tv{10, 0};  // a listener that never answers fails the test instead of hanging it
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  void send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;  // the listener may refuse and close before reading everything
      done += static_cast<std::size_t>(n);
    }
  }
  void end_sending() { ::shutdown(fd_, SHUT_WR); }
  // Whether the listener closed the connection within `wait`; what it sent meanwhile is dropped.
  bool closed_within(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
    char buf[4096];
    ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }
  // Everything the listener sends until it closes the connection.
  std::string receive_all() {
    std::string out;
    char buf[4096];
    for (;;) {
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return out;
      out.append(buf, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
};

// One request, answered: the listener's reply as received.
inline std::string round_trip(std::uint16_t port, const std::string& request, bool end_sending = false) {
  Socket s(port);
  s.send(request);
  if (end_sending) s.end_sending();
  return s.receive_all();
}

inline std::string get(const std::string& target, std::uint16_t port) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nUser-Agent: Mozilla/5.0\r\nAccept: text/html\r\n\r\n";
}

// The answers the listener gave, collected from the browser thread.
class Answers {
 public:
  void add(std::string a) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(a));
  }
  std::vector<std::string> all() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> answers_;
};

}  // namespace velmorada::testing
