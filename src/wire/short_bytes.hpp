#pragma once
// Copying, comparing and searching the short texts read and written by the million: JSON keys,
// cells, and the names of the row hash's columns. Most are shorter than 16 bytes, where a call to
// memcpy, memcmp or memchr costs more than the work, so those are done here as machine words (two
// that overlap), as are the eight-bytes-at-a-time tests of the JSON reader's string scan.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velmorada::wire {

inline constexpr std::uint64_t kByteOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kByteHighs = kByteOnes << 7;

// These tests answer the high bit of each byte of `v` that passes, and possibly of bytes above
// one that does, so they are only right as zero or not zero.
// A byte of `v` that is below `n` (at most 128).
inline std::uint64_t has_byte_below(std::uint64_t v, std::uint8_t n) { return (v - kByteOnes * n) & ~v & kByteHighs; }
// A byte of `v` that is zero.
inline std::uint64_t has_zero_byte(std::uint64_t v) { return has_byte_below(v, 1); }
// A byte of `v` that is `c`.
inline std::uint64_t has_byte(std::uint64_t v, char c) {
  return has_zero_byte(v ^ (kByteOnes * static_cast<unsigned char>(c)));
}

template <class Word>
Word load_word(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

template <class Word>
void store_word(char* p, Word w) {
  std::memcpy(p, &w, sizeof w);
}

// `n` bytes from `from` to `to` (which do not overlap).
inline void copy_bytes(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    const auto head = load_word<std::uint64_t>(from), last = load_word<std::uint64_t>(from + n - 8);
    store_word(to, head);
    store_word(to + n - 8, last);
  } else if (n >= 4) {
    const auto head = load_word<std::uint32_t>(from), last = load_word<std::uint32_t>(from + n - 4);
    store_word(to, head);
    store_word(to + n - 4, last);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

// Whether `n` bytes at `a` and `b` are the same.
inline bool same_bytes(const char* a, const char* b, std::size_t n) {
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n >= 8)
    return load_word<std::uint64_t>(a) == load_word<std::uint64_t>(b) &&
           load_word<std::uint64_t>(a + n - 8) == load_word<std::uint64_t>(b + n - 8);
  if (n >= 4)
    return load_word<std::uint32_t>(a) == load_word<std::uint32_t>(b) &&
           load_word<std::uint32_t>(a + n - 4) == load_word<std::uint32_t>(b + n - 4);
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Whether the `n` bytes at `p` (n at most 16) hold `c`.
inline bool short_has(const char* p, std::size_t n, char c) {
  if (n >= 8) return (has_byte(load_word<std::uint64_t>(p), c) | has_byte(load_word<std::uint64_t>(p + n - 8), c)) != 0;
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] == c) return true;
  return false;
}

}  // namespace velmorada::wire
