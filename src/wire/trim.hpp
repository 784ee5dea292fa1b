#pragma once
// Trimming of Unicode white space (the White_Space property), locale-independent. Result lines,
// cells and rule clauses are trimmed by the million and almost all of them are ASCII, so the view
// form copies nothing and decodes only bytes that may start wide white space.
#include <string>
#include <string_view>

namespace velmorada::wire {

// trim_view for a text with a blank or a byte outside ASCII at an end.
std::string_view trim_view_ends(std::string_view s);

// `s` without white space at either end, as a view into `s`. Most texts (cells, lines) begin and
// end with a visible ASCII character: that is told here, without a call.
inline std::string_view trim_view(std::string_view s) {
  auto visible = [](char c) { return c > 0x20 && c < 0x7f; };
  if (s.empty() || (visible(s.front()) && visible(s.back()))) return s;
  return trim_view_ends(s);
}
std::string trim(std::string_view s);
// Without white space at the start only.
std::string trim_start(std::string_view s);

}  // namespace velmorada::wire
