#include "wire/utf8.hpp"

#include <cstdint>
#include <cstring>

#include <fmt/format.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmorada::wire {
namespace {

// What the bytes at p[0..n) (n > 0) hold: a well-formed sequence of `length` bytes, or, when
// length is 0, a fault found at its `bad`-th byte (1: the first byte starts no sequence), or
// bad == 0 when the text ends inside the sequence.
struct Step {
  std::size_t length;
  std::size_t bad;
};

Step step(const unsigned char* p, std::size_t n) {
  unsigned char c = p[0];
  if (c < 0x80) return {1, 0};
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;  // no overlong forms
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return {0, 1};
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (k >= n) return {0, 0};
    unsigned char x = p[k];
    unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (x < min || x > max) return {0, k};
  }
  return {need + 1, 0};
}

// Index of the first byte at or after `i` that is not ASCII (`n` when there is none): sixteen
// bytes at a time where SSE2 is there, else eight, so text with an accent every few words still
// goes mostly in whole runs.
std::size_t skip_ascii(const unsigned char* p, std::size_t n, std::size_t i) {
#if defined(__SSE2__)
  for (; n - i >= 16; i += 16) {
    unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))));
    if (high) return i + static_cast<std::size_t>(__builtin_ctz(high));
  }
#endif
  for (; n - i >= 8; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, p + i, 8);
    if (v & 0x8080808080808080ULL) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

std::optional<std::string> utf8_error(std::string_view s) {
  const auto* p = bytes_of(s);
  const std::size_t n = s.size();
  std::size_t i = 0;
  while ((i = skip_ascii(p, n, i)) < n) {
    Step st = step(p + i, n - i);
    if (st.length == 0) {
      if (st.bad == 0) return fmt::format("incomplete utf-8 byte sequence from index {}", i);
      return fmt::format("invalid utf-8 sequence of {} bytes from index {}", st.bad, i);
    }
    i += st.length;
  }
  return std::nullopt;
}

bool is_utf8(std::string_view s) {
  const auto* p = bytes_of(s);
  const std::size_t n = s.size();
  std::size_t i = 0;
  while ((i = skip_ascii(p, n, i)) < n) {
    std::size_t len = step(p + i, n - i).length;
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::size_t utf8_sequence_length(std::string_view s) { return s.empty() ? 0 : step(bytes_of(s), s.size()).length; }

std::size_t utf8_run_end(std::string_view s, std::size_t from) {
  const auto* p = bytes_of(s);
  std::size_t i = from;
  while (i < s.size() && p[i] >= 0x80) {
    std::size_t len = step(p + i, s.size() - i).length;
    if (len == 0) return std::string_view::npos;
    i += len;
  }
  return i;
}

std::string_view utf8_prefix(std::string_view text, std::size_t code_points) {
  const auto* p = bytes_of(text);
  std::size_t i = 0;
  for (std::size_t k = 0; k < code_points && i < text.size(); ++k) {
    std::size_t len = step(p + i, text.size() - i).length;
    i += len == 0 ? 1 : len;
  }
  return text.substr(0, i);
}

std::string shortened(std::string_view text, std::size_t code_points) {
  std::string_view kept = utf8_prefix(text, code_points);
  if (kept.size() == text.size()) return std::string(text);
  return std::string(kept) + "\u2026";
}

std::string utf8_lossy(std::string_view s) {
  // Nearly every text is well-formed, and the check skips ASCII runs whole: only a faulty one is
  // rebuilt sequence by sequence.
  if (is_utf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size());
  const auto* p = bytes_of(s);
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t len = step(p + i, s.size() - i).length;
    if (len) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

}  // namespace velmorada::wire
