#pragma once
// Compact JSON text of a value, as nlohmann's dump() writes it (invalid UTF-8 replaced) except for
// non-integer numbers, which follow append_double; with a
// fast path for long strings: an import plan's answer is hundreds of megabytes of JSON-lines text
// inside a few string members, and the window waits for it.
#include <string>
#include <string_view>

#include "wire/json_read.hpp"

namespace velmorada::wire {

std::string write_json(const Json& value);

// A JSON string with its quotes: `"`, `\` and control characters escaped (the short forms where
// JSON has them, else \u00XX), other characters as they are, invalid UTF-8 replaced by U+FFFD.
void append_json_string(std::string& out, std::string_view s);

// The one number rule for non-integers: the shortest round-trip digits, plain with at least one
// fractional digit when the decimal exponent lies in -5..15 ("3.0", "0.25", "0.00001"), otherwise
// "d.ddde±x" with the exponent unpadded ("1e+16", "1e-7"). Not finite: "null".
void append_double(std::string& out, double d);

}  // namespace velmorada::wire
