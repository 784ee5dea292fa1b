#pragma once
// The head of one HTTP request as it arrives on the loopback listener: the request line and the
// header lines up to the empty line (or the end of the stream). The body is never read.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorada::connect {

// A browser's head here is about a kilobyte; cookies that other local programs set for 127.0.0.1
// can add to it, so leave room, but never buffer without bound for a peer we do not know.
inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;

enum class State { Incomplete, Complete, TooLarge };

struct Scan {
  State state = State::Incomplete;
  std::size_t line_end = 0;  // the request line is received[0, line_end), its line feed included
  std::size_t head_end = 0;  // the whole head, for Complete
};

// Looks at the bytes received so far; `ended` when the peer has closed its side. A header line of
// at most two bytes (CR LF or a bare LF) ends the head.
Scan scan(std::string_view received, bool ended);

// The request target: the second of the line's whitespace-separated words; none when the line
// has fewer than two.
std::optional<std::string_view> request_target(std::string_view line);

// The header lines between the request line and the end of the head, each with its line ending.
std::vector<std::string_view> header_lines(std::string_view head, std::size_t line_end);

}  // namespace velmorada::connect
