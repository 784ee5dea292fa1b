#pragma once
// The one quoted form of a text where a person reads it: log fields, the log form of records and
// the placeholders of messages ("malformed rule clause \"(x\""). Double quotes around it; a
// backslash before every double quote and backslash; line feed, carriage return, tab and NUL as
// \n, \r, \t and \0; other controls, format characters, separators other than the blank,
// unassigned and private code points and combining marks as \u{…} with lower-case hex; every
// other character, single quotes included, as it is. A byte that is not UTF-8 shows as U+FFFD.
// (A JSON string has its own escaper, wire::json_quoted.)
#include <string>
#include <string_view>

namespace velmorada::wire {

std::string quoted(std::string_view text);
void append_quoted(std::string& out, std::string_view text);

}  // namespace velmorada::wire
