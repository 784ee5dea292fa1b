/*
 * Scans the bytes once, skipping ASCII in blocks and checking longer sequences against their lead
 * byte, and stops at the first fault, reporting the index of that sequence's lead byte.
 */
#include "download/utf8.hpp"

#include <cstdint>
#include <cstring>

#include <fmt/format.h>

namespace velmorada::download {

std::optional<std::string> utf8_error(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    if (n - i >= 16) {
      std::uint64_t a, b;
      std::memcpy(&a, p + i, 8);
      std::memcpy(&b, p + i + 8, 8);
      // Only ASCII bytes have a clear top bit, so one mask tests 16 at once.
      if (((a | b) & 0x8080808080808080ULL) == 0) {
        i += 16;
        continue;
      }
    }
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      // The raised minimum after E0 and F0 bars overlong forms; the lowered maximum after F4 bars
      // code points above U+10FFFF.
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return fmt::format("invalid utf-8 sequence of 1 bytes from index {}", i);
    }
    for (std::size_t k = 1; k <= need; ++k) {
      if (i + k >= n) return fmt::format("incomplete utf-8 byte sequence from index {}", i);
      unsigned char x = p[i + k];
      unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
      // k counts the bytes accepted before the bad one: E2 82 41 reports 2 bytes.
      if (x < min || x > max) return fmt::format("invalid utf-8 sequence of {} bytes from index {}", k, i);
    }
    i += need + 1;
  }
  return std::nullopt;
}

}  // namespace velmorada::download
