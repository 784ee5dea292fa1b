#include "download/trim.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace velmorada::download {
namespace {

bool ascii_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Non-ASCII white space all starts with one of these lead bytes (U+0085, U+00A0, U+1680,
// U+2000..U+205F, U+3000); anything else ends the trim without decoding.
bool may_start_wide_space(unsigned char c) { return c == 0xC2 || c == 0xE1 || c == 0xE2 || c == 0xE3; }

}  // namespace

std::string_view trim_view(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  auto n = static_cast<int32_t>(s.size());
  int32_t b = 0;
  while (b < n) {
    if (ascii_space(p[b])) { ++b; continue; }
    if (p[b] < 0x80 || !may_start_wide_space(p[b])) break;
    int32_t i = b;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    b = i;
  }
  int32_t e = n;
  while (e > b) {
    if (ascii_space(p[e - 1])) { --e; continue; }
    if (p[e - 1] < 0x80) break;
    int32_t i = e;
    UChar32 c;
    U8_PREV(p, b, i, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    e = i;
  }
  return s.substr(static_cast<std::size_t>(b), static_cast<std::size_t>(e - b));
}

}  // namespace velmorada::download
