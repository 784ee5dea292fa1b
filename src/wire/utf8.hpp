#pragma once
// The one UTF-8 rule of the program: well-formed sequences only (no overlong forms, no UTF-16
// surrogates, nothing past U+10FFFF). Result lines, cache files, bodies and cells are checked by
// the million, so the checks skip ASCII runs sixteen bytes at a time.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmorada::wire {

// None when `bytes` is valid UTF-8; otherwise what is wrong and where, e.g.
// "invalid utf-8 sequence of 1 bytes from index 3" or "incomplete utf-8 byte sequence from index 7".
std::optional<std::string> utf8_error(std::string_view bytes);
bool is_utf8(std::string_view bytes);

// Bytes of the well-formed sequence that starts `bytes`, or 0 when none does (also for empty input).
std::size_t utf8_sequence_length(std::string_view bytes);

// For a reader that finds the non-ASCII bytes of a text itself: where the run of them that starts
// at `from` ends (the next ASCII byte, or the size) when the run is well-formed sequences, or npos
// when it is not (utf8_error then tells what is wrong).
std::size_t utf8_run_end(std::string_view bytes, std::size_t from);

// The first `code_points` code points of `text`; a byte that starts no well-formed sequence
// counts as one.
std::string_view utf8_prefix(std::string_view text, std::size_t code_points);

// `text` when it has at most `code_points` code points; else its first `code_points` followed by
// "…", so a text from outside (an address, a store's error list) cannot make a message huge.
std::string shortened(std::string_view text, std::size_t code_points);

// Every byte that starts no well-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace velmorada::wire
