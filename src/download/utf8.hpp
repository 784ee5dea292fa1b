#pragma once
// UTF-8 checks of result lines, with a fast path for the ASCII that makes up most of them.
#include <optional>
#include <string>
#include <string_view>

namespace velmorada::download {

// None when `bytes` is valid UTF-8; otherwise what is wrong and where, e.g.
// "invalid utf-8 sequence of 1 bytes from index 3" or "incomplete utf-8 byte sequence from index 7".
std::optional<std::string> utf8_error(std::string_view bytes);

}  // namespace velmorada::download
