#pragma once
// One answer to one invocation, as the dispatcher and the shell's plugins give it: the JSON text
// of the value, or the error text as a JSON string. Both are written by the one JSON writer, so a
// plugin's answer reads as a command's and an error text that is not UTF-8 still arrives as its
// text (with U+FFFD where a byte was not UTF-8).
#include <string>
#include <string_view>

#include "wire/json_read.hpp"

namespace velmorada::wire {

struct Answer {
  bool ok;
  std::string json;
};

Answer ok_answer(const Json& value);
Answer error_answer(std::string_view text);

}  // namespace velmorada::wire
