#pragma once
// Copying a cell while looking for a few byte values in it: the CSV writer looks for the bytes that
// make a field need quotes, the row hash for a CR. Nearly no cell holds any, so both copy every
// cell as they look, sixteen bytes at a time where SSE2 is there (every x86-64), and only a cell
// that holds one is read again. Looking first and copying after went over each cell twice, and a
// long one (a description) through a call to memchr and one to memcpy.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "wire/short_bytes.hpp"

namespace velmorada::wire {

#if defined(__SSE2__)
// The lanes of `v` that hold one of `Bytes`, as 0xFF.
template <char... Bytes>
__m128i lanes_holding(__m128i v) {
  __m128i hits = _mm_setzero_si128();
  ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, _mm_set1_epi8(Bytes)))), ...);
  return hits;
}

// copy_finding for more than sixteen bytes: out of line, as the short case is the one inlined.
template <char... Bytes>
[[gnu::noinline]] bool copy_finding_long(char* to, const char* from, std::size_t n) {
  __m128i hits = _mm_setzero_si128();
  auto block = [&](std::size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), v);
    hits = _mm_or_si128(hits, lanes_holding<Bytes...>(v));
  };
  std::size_t at = 0;
  for (; at + 16 <= n; at += 16) block(at);
  // The last bytes as one more block ending at the cell's end (it overlaps bytes already copied).
  if (at < n) block(n - 16);
  return _mm_movemask_epi8(hits) != 0;
}
#endif

// Copies `n` bytes from `from` to `to` (which do not overlap) and answers whether any of them is
// one of `Bytes` (none of which may be zero). All `n` bytes are copied either way.
template <char... Bytes>
[[gnu::always_inline]] inline bool copy_finding(char* to, const char* from, std::size_t n) {
  static_assert(((Bytes != 0) && ...), "the short form pads with zero bytes");
#if defined(__SSE2__)
  if (n > 16) return copy_finding_long<Bytes...>(to, from, n);
  // A short cell as one or two words (which overlap when it is not a whole number of them),
  // looked at in one vector whose other lanes are zero.
  std::uint64_t low = 0, high = 0;
  if (n >= 8) {
    low = load_word<std::uint64_t>(from);
    high = load_word<std::uint64_t>(from + n - 8);
    store_word(to, low);
    store_word(to + n - 8, high);
  } else if (n >= 4) {
    const auto head = load_word<std::uint32_t>(from), last = load_word<std::uint32_t>(from + n - 4);
    store_word(to, head);
    store_word(to + n - 4, last);
    low = head | std::uint64_t{last} << 32;
  } else if (n == 0) {
    return false;
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      to[i] = from[i];
      low |= std::uint64_t{static_cast<unsigned char>(from[i])} << (8 * i);
    }
  }
  const __m128i v = _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
  return _mm_movemask_epi8(lanes_holding<Bytes...>(v)) != 0;
#else
  std::memcpy(to, from, n);
  for (std::size_t i = 0; i < n; ++i)
    if (((from[i] == Bytes) || ...)) return true;
  return false;
#endif
}

}  // namespace velmorada::wire
