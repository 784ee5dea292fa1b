#pragma once
// The lanes in 256-bit vectors, eight texts side by side, as AVX2 gives them: the operations the
// rounds take (sha256_rounds.hpp) and the loading of each lane's block. Local to the file that
// includes it, which is built for AVX2 or more (see sha256_rounds.hpp for why).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "csv/sha256_rounds.hpp"

namespace velmorada::csv {
namespace {

struct Avx2 {
  using V = __m256i;
  static constexpr std::size_t kLanes = 8;

  static V set1(std::uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
  static V add(V a, V b) { return _mm256_add_epi32(a, b); }
  static V xor3(V a, V b, V c) { return _mm256_xor_si256(_mm256_xor_si256(a, b), c); }
  template <int N>
  static V rotr(V x) {
    return _mm256_or_si256(_mm256_srli_epi32(x, N), _mm256_slli_epi32(x, 32 - N));
  }
  template <int N>
  static V shr(V x) {
    return _mm256_srli_epi32(x, N);
  }
  static V choose(V e, V f, V g) { return _mm256_xor_si256(_mm256_and_si256(e, f), _mm256_andnot_si256(e, g)); }
  static V majority(V a, V b, V c) {
    return _mm256_or_si256(_mm256_and_si256(a, b), _mm256_and_si256(c, _mm256_or_si256(a, b)));
  }
  static void store(std::uint32_t* out, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(out), v); }

  // rows[l] holds eight big-endian words of lane l; the transpose makes out[w] hold word w of
  // every lane.
  static void transpose(const V (&rows)[8], V* out) {
    V t0 = _mm256_unpacklo_epi32(rows[0], rows[1]), t1 = _mm256_unpackhi_epi32(rows[0], rows[1]);
    V t2 = _mm256_unpacklo_epi32(rows[2], rows[3]), t3 = _mm256_unpackhi_epi32(rows[2], rows[3]);
    V t4 = _mm256_unpacklo_epi32(rows[4], rows[5]), t5 = _mm256_unpackhi_epi32(rows[4], rows[5]);
    V t6 = _mm256_unpacklo_epi32(rows[6], rows[7]), t7 = _mm256_unpackhi_epi32(rows[6], rows[7]);
    V u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    V u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    V u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    V u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    out[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    out[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    out[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    out[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    out[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    out[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    out[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    out[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
  }
  static void load_words(const Lane (&lanes)[kLanes], std::size_t b, V (&w)[16]) {
    const V swap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5, 4, 11,
                                    10, 9, 8, 15, 14, 13, 12);
    for (int half = 0; half < 2; ++half) {
      V rows[8];
      for (std::size_t l = 0; l < kLanes; ++l)
        rows[l] =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const V*>(lanes[l].block(b) + 32 * half)), swap);
      transpose(rows, w + 8 * half);
    }
  }
};

}  // namespace
}  // namespace velmorada::csv
