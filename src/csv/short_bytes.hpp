#pragma once
// Copying and searching the short texts the writers handle by the million: cells, and the names
// of the row hash's columns. Most are shorter than 16 bytes, where a call to memcpy or memchr
// costs more than the work, so those are done here as machine words (two that overlap).
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velmorada::csv {

inline constexpr std::uint64_t kByteOnes = 0x0101010101010101ULL;

// The high bit of each byte of `v` that is `c`, and possibly of bytes above one that is (so it is
// only right as zero or not zero).
inline std::uint64_t has_byte(std::uint64_t v, char c) {
  const std::uint64_t x = v ^ (kByteOnes * static_cast<unsigned char>(c));
  return (x - kByteOnes) & ~x & (kByteOnes << 7);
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

// Whether the `n` bytes at `p` (n at most 16) hold `c`.
inline bool short_has(const char* p, std::size_t n, char c) {
  if (n >= 8) return (has_byte(load_word<std::uint64_t>(p), c) | has_byte(load_word<std::uint64_t>(p + n - 8), c)) != 0;
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] == c) return true;
  return false;
}

}  // namespace velmorada::csv
