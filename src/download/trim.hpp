#pragma once
// Trimming of Unicode white space (the White_Space property) without copying: result lines,
// cells and rule clauses are trimmed by the million, and almost all of them are ASCII.
#include <string_view>

namespace velmorada::download {

std::string_view trim_view(std::string_view s);

}  // namespace velmorada::download
