// The lanes with the SHA instructions, two texts at a time. Each round instruction waits for the
// one before it on the same text, so a single text leaves most of the unit idle; the rounds of two
// texts, written one beside the other, keep it busy, and a pair takes little more time than one.
// Built with -msha -msse4.1 (src/CMakeLists.txt); run only where the processor has these.
#include "csv/sha256_lane_forms.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

#include "csv/sha256_rounds.hpp"

namespace velmorada::csv {
namespace {

// The state as the round instructions hold it: the words A B E F in one vector, C D G H in the other.
struct State {
  __m128i abef;
  __m128i cdgh;
};

State initial_state() {
  const __m128i dcba = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kInitial)), 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kInitial + 4)), 0x1B);
  return {_mm_alignr_epi8(dcba, efgh, 8), _mm_blend_epi16(efgh, dcba, 0xF0)};
}

// The digest: the state's words in order, each big-endian.
void put_digest(const State& s, unsigned char* out) {
  const __m128i feba = _mm_shuffle_epi32(s.abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(s.cdgh, 0xB1);
  const __m128i word_bytes = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(_mm_blend_epi16(feba, dchg, 0xF0), word_bytes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_shuffle_epi8(_mm_alignr_epi8(dchg, feba, 8), word_bytes));
}

// One block of each of N texts (1 or 2), their rounds side by side. The schedule's four vectors
// of four words each are made as the rounds go: the word vector for rounds 4(i+1).. is finished
// while those of rounds 4i.. run, before msg1 starts work on its successor's.
template <int N>
[[gnu::always_inline]] inline void compress(State* s, const unsigned char* const* blocks) {
  const __m128i word_bytes = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  __m128i m[N][4];
  State before[N];
  for (int l = 0; l < N; ++l) before[l] = s[l];
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) {
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * i));
#pragma GCC unroll 2
    for (int l = 0; l < N; ++l) {
      if (i < 4)
        m[l][i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks[l] + 16 * i)), word_bytes);
      __m128i w = _mm_add_epi32(m[l][i & 3], k);
      s[l].cdgh = _mm_sha256rnds2_epu32(s[l].cdgh, s[l].abef, w);
      if (i >= 3 && i <= 14) {
        const __m128i next = _mm_add_epi32(m[l][(i + 1) & 3], _mm_alignr_epi8(m[l][i & 3], m[l][(i - 1) & 3], 4));
        m[l][(i + 1) & 3] = _mm_sha256msg2_epu32(next, m[l][i & 3]);
      }
      w = _mm_shuffle_epi32(w, 0x0E);
      s[l].abef = _mm_sha256rnds2_epu32(s[l].abef, s[l].cdgh, w);
      if (i >= 1 && i <= 12) m[l][(i - 1) & 3] = _mm_sha256msg1_epu32(m[l][(i - 1) & 3], m[l][i & 3]);
    }
  }
  for (int l = 0; l < N; ++l) {
    s[l].abef = _mm_add_epi32(s[l].abef, before[l].abef);
    s[l].cdgh = _mm_add_epi32(s[l].cdgh, before[l].cdgh);
  }
}

// Two texts, or one when `second` is null: both go block by block together while both have one,
// then the longer one alone.
void digest_pair(const LaneText& first, const LaneText* second, unsigned char* digests) {
  Lane lanes[2];
  lanes[0].set(first);
  const std::size_t n = second ? 2 : 1;
  if (second) lanes[1].set(*second);
  State s[2] = {initial_state(), initial_state()};
  const std::size_t both = second ? (lanes[0].blocks < lanes[1].blocks ? lanes[0].blocks : lanes[1].blocks) : 0;
  for (std::size_t b = 0; b < both; ++b) {
    const unsigned char* const blocks[2] = {lanes[0].block(b), lanes[1].block(b)};
    compress<2>(s, blocks);
  }
  for (std::size_t l = 0; l < n; ++l) {
    for (std::size_t b = both; b < lanes[l].blocks; ++b) {
      const unsigned char* const block = lanes[l].block(b);
      compress<1>(&s[l], &block);
    }
    put_digest(s[l], digests + 32 * l);
  }
}

}  // namespace

void sha256_lanes_shani(const LaneText* texts, std::size_t n, unsigned char* digests) {
  for (std::size_t l = 0; l < n; l += 2) digest_pair(texts[l], l + 1 < n ? &texts[l + 1] : nullptr, digests + 32 * l);
}

}  // namespace velmorada::csv
#endif
