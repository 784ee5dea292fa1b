/*
 * Finds where a request head ends and cuts it into views without copying. scan keeps no state and
 * starts from the first byte on each call, so it can be given the growing buffer after each read.
 * Its line_end then separates the request line from what header_lines walks, and the views last
 * only as long as the caller's buffer.
 */
#include "connect/request_head.hpp"

namespace velmorada::connect {

Scan scan(std::string_view received, bool ended) {
  Scan s;
  auto too_large_or_waiting = [&](Scan r) {
    r.state = received.size() > kMaxHeadBytes ? State::TooLarge : State::Incomplete;
    return r;
  };
  auto complete = [&](Scan r, std::size_t end) {
    r.head_end = end;
    // A head that ends beyond the limit is refused even when it has arrived whole.
    r.state = end > kMaxHeadBytes ? State::TooLarge : State::Complete;
    return r;
  };

  std::size_t nl = received.find('\n');
  if (nl == std::string_view::npos) {
    s.line_end = received.size();
    return ended ? complete(s, received.size()) : too_large_or_waiting(s);
  }
  s.line_end = nl + 1;
  std::size_t pos = s.line_end;
  for (;;) {
    std::size_t next = received.find('\n', pos);
    if (next == std::string_view::npos) return ended ? complete(s, received.size()) : too_large_or_waiting(s);
    // The difference is the line's length with its line feed. For "GET / HTTP/1.1" CR LF CR LF,
    // line_end is 16 and head_end is 18.
    if (next + 1 - pos <= 2) return complete(s, next + 1);
    pos = next + 1;
  }
}

std::optional<std::string_view> request_target(std::string_view line) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  std::size_t i = 0;
  int word = 0;
  while (i < line.size()) {
    while (i < line.size() && space(line[i])) ++i;
    if (i == line.size()) break;
    std::size_t start = i;
    while (i < line.size() && !space(line[i])) ++i;
    if (++word == 2) return line.substr(start, i - start);
  }
  return std::nullopt;
}

std::vector<std::string_view> header_lines(std::string_view head, std::size_t line_end) {
  std::vector<std::string_view> lines;
  std::size_t pos = line_end;
  while (pos < head.size()) {
    std::size_t next = head.find('\n', pos);
    std::size_t end = next == std::string_view::npos ? head.size() : next + 1;
    lines.push_back(head.substr(pos, end - pos));
    pos = end;
  }
  return lines;
}

}  // namespace velmorada::connect
