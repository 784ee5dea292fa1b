#pragma once
// Trimming of Unicode white space (the White_Space property), locale-independent. Result lines,
// cells and rule clauses are trimmed by the million and almost all of them are ASCII, so the view
// form copies nothing and decodes only bytes that may start wide white space.
#include <string>
#include <string_view>

namespace velmorada::wire {

// `s` without white space at either end, as a view into `s`.
std::string_view trim_view(std::string_view s);
std::string trim(std::string_view s);
// Without white space at the start only.
std::string trim_start(std::string_view s);

}  // namespace velmorada::wire
