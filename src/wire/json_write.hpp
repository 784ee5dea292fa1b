#pragma once
// The one JSON writer: every JSON text the program writes (command and plugin answers, upload lines,
// request bodies, settings files) comes from here, so a number or a string reads the same
// wherever it appears. Compact text is nlohmann's dump() (invalid UTF-8 replaced) except for
// non-integer numbers, which follow append_double; with a fast path for long strings: an import
// plan's answer is hundreds of megabytes of JSON-lines text inside a few string members, and the
// window waits for it.
#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

#include "wire/json_read.hpp"

namespace velmorada::wire {

// Compact: no white space between tokens; object members in the value's own order (declaration
// order for Json, ascending keys for nlohmann::json).
std::string write_json(const Json& value);
std::string write_json(const nlohmann::json& value);
void append_json(std::string& out, const Json& value);
void append_json(std::string& out, const nlohmann::json& value);

// For files a person may open: members and elements one per line, indented by two blanks, a blank
// after each colon, empty objects and arrays as "{}" and "[]"; numbers and strings as above.
std::string write_json_pretty(const Json& value);

// A JSON string with its quotes: `"`, `\` and control characters below U+0020 escaped (the short
// forms \b \t \n \f \r where JSON has them, else \u00XX with lower-case hex), every other
// character as it is (U+007F, U+2028 and U+2029 included), invalid UTF-8 replaced by U+FFFD (one
// for each maximal ill-formed subsequence).
void append_json_string(std::string& out, std::string_view s);
// The same as a new string, for a message that shows a text as JSON does.
std::string json_quoted(std::string_view s);

// The one number rule for non-integers: the shortest round-trip digits, plain with at least one
// fractional digit when the decimal exponent lies in -5..15 ("3.0", "0.25", "0.00001"), otherwise
// "d.ddde±x" with the exponent unpadded ("1e+16", "1e-7"). Not finite: "null".
void append_double(std::string& out, double d);

// The one integer rule: plain decimal, a leading "-" when negative, no padding.
template <std::integral Int>
void append_integer(std::string& out, Int v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

}  // namespace velmorada::wire
