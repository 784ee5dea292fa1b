#pragma once
// Cuts a streamed body into lines at LF as the chunks arrive. Complete lines inside a chunk are
// handed out in place; only a line that spans chunks is gathered in the buffer, which starts at
// 64 KiB and grows only for longer lines, so memory follows the longest line, not the body.
#include <cstring>
#include <string>
#include <string_view>

namespace velmorada::wire {

class LineCutter {
 public:
  LineCutter() { pending_.reserve(64 * 1024); }

  // Calls on_line(bytes without the LF) for each line the chunk completes, in order. Stops and
  // returns false as soon as on_line returns false.
  template <class F>
  bool feed(std::string_view chunk, F&& on_line) {
    if (!pending_.empty()) {
      const void* nl = std::memchr(chunk.data(), '\n', chunk.size());
      if (!nl) {
        pending_.append(chunk);
        return true;
      }
      auto k = static_cast<std::size_t>(static_cast<const char*>(nl) - chunk.data());
      pending_.append(chunk.substr(0, k));
      bool go_on = on_line(std::string_view(pending_));
      pending_.clear();
      if (!go_on) return false;
      chunk.remove_prefix(k + 1);
    }
    while (!chunk.empty()) {
      const void* nl = std::memchr(chunk.data(), '\n', chunk.size());
      if (!nl) {
        pending_.append(chunk);
        break;
      }
      auto k = static_cast<std::size_t>(static_cast<const char*>(nl) - chunk.data());
      if (!on_line(chunk.substr(0, k))) return false;
      chunk.remove_prefix(k + 1);
    }
    return true;
  }

  // The bytes after the last LF (a last line without one); empty when there are none.
  std::string_view rest() const { return pending_; }

 private:
  std::string pending_;
};

}  // namespace velmorada::wire
