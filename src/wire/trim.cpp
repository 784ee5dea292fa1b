#include "wire/trim.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace velmorada::wire {
namespace {

bool ascii_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Non-ASCII white space all starts with one of these lead bytes (U+0085, U+00A0, U+1680,
// U+2000..U+205F, U+3000); anything else ends the trim without decoding.
bool may_start_wide_space(unsigned char c) { return c == 0xC2 || c == 0xE1 || c == 0xE2 || c == 0xE3; }

// Byte offset after the leading white space.
int32_t first_non_space(const uint8_t* p, int32_t n) {
  int32_t b = 0;
  while (b < n) {
    if (ascii_space(p[b])) {
      ++b;
      continue;
    }
    if (p[b] < 0x80 || !may_start_wide_space(p[b])) break;
    int32_t i = b;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    b = i;
  }
  return b;
}

// Byte offset before the trailing white space, not below `floor`.
int32_t end_non_space(const uint8_t* p, int32_t floor, int32_t n) {
  int32_t e = n;
  while (e > floor) {
    if (ascii_space(p[e - 1])) {
      --e;
      continue;
    }
    if (p[e - 1] < 0x80) break;
    int32_t i = e;
    UChar32 c;
    // ICU's U8_PREV casts its pointer argument C-style inside the macro.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
    U8_PREV(p, floor, i, c);
#pragma GCC diagnostic pop
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    e = i;
  }
  return e;
}

const uint8_t* bytes_of(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

std::string_view trim_view_ends(std::string_view s) {
  const auto n = static_cast<int32_t>(s.size());
  int32_t b = first_non_space(bytes_of(s), n);
  int32_t e = end_non_space(bytes_of(s), b, n);
  return s.substr(static_cast<std::size_t>(b), static_cast<std::size_t>(e - b));
}

std::string trim(std::string_view s) { return std::string(trim_view(s)); }

std::string trim_start(std::string_view s) {
  return std::string(s.substr(static_cast<std::size_t>(first_non_space(bytes_of(s), static_cast<int32_t>(s.size())))));
}

}  // namespace velmorada::wire
