#include "csv/sha256_lanes.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace velmorada::csv {

#if defined(__x86_64__)
namespace {

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
constexpr std::uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr std::size_t kBlock = 64;

// One text as the rounds read it: its whole blocks in place, then its last one or two blocks,
// padded, in `tail`.
struct Lane {
  const unsigned char* text = nullptr;
  std::size_t whole = 0;   // blocks read in place
  std::size_t blocks = 0;  // all its blocks; 0 for a lane without a text
  alignas(32) unsigned char tail[2 * kBlock] = {};

  void set(std::string_view t) {
    text = reinterpret_cast<const unsigned char*>(t.data());
    whole = t.size() / kBlock;
    const std::size_t rest = t.size() % kBlock;
    const std::size_t tail_blocks = rest + 9 <= kBlock ? 1 : 2;
    blocks = whole + tail_blocks;
    std::memset(tail, 0, sizeof tail);
    if (rest) std::memcpy(tail, text + whole * kBlock, rest);
    tail[rest] = 0x80;
    const std::uint64_t bits = static_cast<std::uint64_t>(t.size()) * 8;
    for (std::size_t k = 0; k < 8; ++k)
      tail[tail_blocks * kBlock - 1 - k] = static_cast<unsigned char>(bits >> (8 * k));
  }
  const unsigned char* block(std::size_t b) const {
    static const unsigned char kNone[kBlock] = {};
    if (b >= blocks) return kNone;
    return b < whole ? text + b * kBlock : tail + (b - whole) * kBlock;
  }
};

template <int N>
__attribute__((target("avx2"))) inline __m256i rotr(__m256i x) {
  return _mm256_or_si256(_mm256_srli_epi32(x, N), _mm256_slli_epi32(x, 32 - N));
}

__attribute__((target("avx2"))) inline __m256i add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
__attribute__((target("avx2"))) inline __m256i eor(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }

// Word w of each lane's block into lane positions: rows[l] holds eight big-endian words of lane
// l, and the transpose makes out[w] hold word w of every lane.
__attribute__((target("avx2"))) inline void transpose(const __m256i (&rows)[8], __m256i* out) {
  __m256i t0 = _mm256_unpacklo_epi32(rows[0], rows[1]), t1 = _mm256_unpackhi_epi32(rows[0], rows[1]);
  __m256i t2 = _mm256_unpacklo_epi32(rows[2], rows[3]), t3 = _mm256_unpackhi_epi32(rows[2], rows[3]);
  __m256i t4 = _mm256_unpacklo_epi32(rows[4], rows[5]), t5 = _mm256_unpackhi_epi32(rows[4], rows[5]);
  __m256i t6 = _mm256_unpacklo_epi32(rows[6], rows[7]), t7 = _mm256_unpackhi_epi32(rows[6], rows[7]);
  __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
  __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
  __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
  __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
  out[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  out[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  out[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  out[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  out[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  out[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  out[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  out[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

__attribute__((target("avx2"))) void load_words(const Lane (&lanes)[kSha256Lanes], std::size_t b, __m256i (&w)[16]) {
  const __m256i swap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5, 4,
                                        11, 10, 9, 8, 15, 14, 13, 12);
  for (int half = 0; half < 2; ++half) {
    __m256i rows[8];
    for (std::size_t l = 0; l < kSha256Lanes; ++l)
      rows[l] = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[l].block(b) + 32 * half)),
                                    swap);
    transpose(rows, w + 8 * half);
  }
}

__attribute__((target("avx2"))) void compress(__m256i (&state)[8], __m256i (&w)[16]) {
  __m256i a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5], g = state[6],
          h = state[7];
  // Unrolled, the words of the schedule are registers rather than an array in memory.
#pragma GCC unroll 64
  for (int t = 0; t < 64; ++t) {
    if (t >= 16) {
      const __m256i w15 = w[(t - 15) & 15], w2 = w[(t - 2) & 15];
      const __m256i s0 = eor(eor(rotr<7>(w15), rotr<18>(w15)), _mm256_srli_epi32(w15, 3));
      const __m256i s1 = eor(eor(rotr<17>(w2), rotr<19>(w2)), _mm256_srli_epi32(w2, 10));
      w[t & 15] = add(add(w[t & 15], s0), add(w[(t - 7) & 15], s1));
    }
    const __m256i big_s1 = eor(eor(rotr<6>(e), rotr<11>(e)), rotr<25>(e));
    const __m256i choose = eor(_mm256_and_si256(e, f), _mm256_andnot_si256(e, g));
    const __m256i t1 = add(add(add(h, big_s1), add(choose, _mm256_set1_epi32(static_cast<int>(kRound[t])))), w[t & 15]);
    const __m256i big_s0 = eor(eor(rotr<2>(a), rotr<13>(a)), rotr<22>(a));
    const __m256i majority = _mm256_or_si256(_mm256_and_si256(a, b), _mm256_and_si256(c, _mm256_or_si256(a, b)));
    h = g;
    g = f;
    f = e;
    e = add(d, t1);
    d = c;
    c = b;
    b = a;
    a = add(t1, add(big_s0, majority));
  }
  state[0] = add(state[0], a);
  state[1] = add(state[1], b);
  state[2] = add(state[2], c);
  state[3] = add(state[3], d);
  state[4] = add(state[4], e);
  state[5] = add(state[5], f);
  state[6] = add(state[6], g);
  state[7] = add(state[7], h);
}

__attribute__((target("avx2"))) void run_lanes(const Lane (&lanes)[kSha256Lanes], std::span<Sha256Digest> digests) {
  __m256i state[8];
  for (int k = 0; k < 8; ++k) state[k] = _mm256_set1_epi32(static_cast<int>(kInitial[k]));
  std::size_t most = 0;
  for (const Lane& l : lanes) most = std::max(most, l.blocks);
  for (std::size_t b = 0; b < most; ++b) {
    __m256i w[16];
    load_words(lanes, b, w);
    compress(state, w);
    // A lane whose text ends with this block has its digest now; the later blocks it goes
    // through only fill its place.
    bool any = false;
    for (std::size_t l = 0; l < digests.size(); ++l) any = any || lanes[l].blocks == b + 1;
    if (!any) continue;
    alignas(32) std::uint32_t words[8][kSha256Lanes];
    for (int k = 0; k < 8; ++k) _mm256_store_si256(reinterpret_cast<__m256i*>(words[k]), state[k]);
    for (std::size_t l = 0; l < digests.size(); ++l) {
      if (lanes[l].blocks != b + 1) continue;
      for (std::size_t k = 0; k < 8; ++k)
        for (std::size_t byte = 0; byte < 4; ++byte)
          digests[l][4 * k + byte] = static_cast<unsigned char>(words[k][l] >> (24 - 8 * byte));
    }
  }
}

}  // namespace

bool sha256_lanes_available() {
  // A processor with the SHA instructions digests one text faster than the lanes take eight.
  static const bool available = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    const bool sha = __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 29)) != 0;
    return !sha && __builtin_cpu_supports("avx2");
  }();
  return available;
}

void sha256_lanes(std::span<const std::string_view> texts, std::span<Sha256Digest> digests) {
  Lane lanes[kSha256Lanes];
  const std::size_t n = std::min({texts.size(), digests.size(), kSha256Lanes});
  for (std::size_t l = 0; l < n; ++l) lanes[l].set(texts[l]);
  run_lanes(lanes, digests.first(n));
}

#else

bool sha256_lanes_available() { return false; }
void sha256_lanes(std::span<const std::string_view>, std::span<Sha256Digest>) {}

#endif

}  // namespace velmorada::csv
