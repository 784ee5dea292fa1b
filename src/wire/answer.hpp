#pragma once
// One answer to one invocation, as the dispatcher and the shell's plugins give it: the JSON text
// of the value, or the error text as a JSON string. Both are written by the one JSON writer, so a
// plugin's answer reads as a command's and an error text that is not UTF-8 still arrives as its
// text (with U+FFFD where a byte was not UTF-8).
#include <functional>
#include <string>
#include <string_view>

#include "wire/json_read.hpp"

namespace velmorada::wire {

struct Answer {
  bool ok;
  std::string json;
};

// A value that writes its own JSON text, for a command whose answer is too large to build as a tree
// first (a plan's is tens of megabytes, its tree cost more to build and walk than the text itself).
// `write` is called once, after the call's arguments are let go, so the text does not come on top of
// them; it gives what write_json would give for the value.
struct AnswerText {
  std::move_only_function<std::string()> write;
};

Answer ok_answer(const Json& value);
Answer ok_answer(AnswerText value);
Answer error_answer(std::string_view text);

}  // namespace velmorada::wire
