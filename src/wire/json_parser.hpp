#pragma once
// A strict JSON parser for one line of a result file: exactly one value, RFC 8259 grammar, no
// control characters in strings, no lone surrogates, numbers that fit a double. Nesting deeper than
// the limit is refused as an error instead of recursing on, so a hostile line cannot exhaust the
// stack. The input must be valid UTF-8 (the line readers check that first).
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "wire/arena.hpp"
#include "wire/json_value.hpp"

namespace velmorada::wire {

inline constexpr int kMaxJsonDepth = 128;

class JsonParser {
 public:
  // The value's strings point into `text`, which must outlive it; containers go into `arena`.
  std::expected<const JValue*, std::string> parse(std::string_view text, Arena& arena, int max_depth = kMaxJsonDepth);

  // Checks `text` the same way without building the value, and lists every string value in it
  // (not object keys), in order. Unescaped strings go into `arena`. False when it does not parse.
  bool string_values(std::string_view text, Arena& arena, std::vector<std::string_view>& out,
                     int max_depth = kMaxJsonDepth);

 private:
  struct State;
  std::vector<JValue> values_;    // elements of the arrays being read, reused across lines
  std::vector<JMember> members_;  // members of the objects being read
};

}  // namespace velmorada::wire
