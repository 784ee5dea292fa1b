#pragma once
// The SHA-256 rounds over several texts side by side, written once for any vector of 32-bit lanes
// and compiled by each file that gives one instruction set's vector (sha256_lanes_avx2.cpp,
// sha256_lanes_avx512.cpp, each built with that set's compiler flags). Everything here is local to
// the file that includes it: code compiled for one set must not be what a caller of the other
// runs.
//
// `Ops` is such a vector: its type `V` of `Ops::kLanes` lanes, set1, add, xor3, rotr<N>, shr<N>,
// choose(e, f, g) (f where e has a bit, else g), majority, store (the lanes into kLanes words), and
// load_words (word w of each lane's block b into w[w], read big-endian).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "csv/sha256_lane_forms.hpp"

namespace velmorada::csv {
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
  std::size_t whole = 0;                       // blocks read in place
  std::size_t blocks = 0;                      // all its blocks; 0 for a lane without a text
  alignas(64) unsigned char tail[2 * kBlock];  // what set() writes of it is all that is read

  void set(const LaneText& t) {
    text = t.bytes;
    whole = t.size / kBlock;
    const std::size_t rest = t.size % kBlock;
    const std::size_t tail_blocks = rest + 9 <= kBlock ? 1 : 2;
    blocks = whole + tail_blocks;
    // Only the bytes of the blocks read are written: clearing the whole tail for every text (and
    // every idle lane) took a good part of a short text's time.
    if (rest) std::memcpy(tail, text + whole * kBlock, rest);
    tail[rest] = 0x80;
    const std::size_t length_at = tail_blocks * kBlock - 8;
    std::memset(tail + rest + 1, 0, length_at - rest - 1);
    const std::uint64_t bits = static_cast<std::uint64_t>(t.size) * 8;
    for (std::size_t k = 0; k < 8; ++k) tail[length_at + k] = static_cast<unsigned char>(bits >> (56 - 8 * k));
  }
  const unsigned char* block(std::size_t b) const {
    static const unsigned char kNone[kBlock] = {};
    if (b >= blocks) return kNone;
    return b < whole ? text + b * kBlock : tail + (b - whole) * kBlock;
  }
};

template <class Ops>
void compress(typename Ops::V (&state)[8], typename Ops::V (&w)[16]) {
  using V = typename Ops::V;
  V a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5], g = state[6], h = state[7];
  // Unrolled, the words of the schedule are registers rather than an array in memory.
#pragma GCC unroll 64
  for (int t = 0; t < 64; ++t) {
    if (t >= 16) {
      const V w15 = w[(t - 15) & 15], w2 = w[(t - 2) & 15];
      const V s0 = Ops::xor3(Ops::template rotr<7>(w15), Ops::template rotr<18>(w15), Ops::template shr<3>(w15));
      const V s1 = Ops::xor3(Ops::template rotr<17>(w2), Ops::template rotr<19>(w2), Ops::template shr<10>(w2));
      w[t & 15] = Ops::add(Ops::add(w[t & 15], s0), Ops::add(w[(t - 7) & 15], s1));
    }
    const V big_s1 = Ops::xor3(Ops::template rotr<6>(e), Ops::template rotr<11>(e), Ops::template rotr<25>(e));
    const V t1 =
        Ops::add(Ops::add(Ops::add(h, big_s1), Ops::add(Ops::choose(e, f, g), Ops::set1(kRound[t]))), w[t & 15]);
    const V big_s0 = Ops::xor3(Ops::template rotr<2>(a), Ops::template rotr<13>(a), Ops::template rotr<22>(a));
    const V majority = Ops::majority(a, b, c);
    h = g;
    g = f;
    f = e;
    e = Ops::add(d, t1);
    d = c;
    c = b;
    b = a;
    a = Ops::add(t1, Ops::add(big_s0, majority));
  }
  state[0] = Ops::add(state[0], a);
  state[1] = Ops::add(state[1], b);
  state[2] = Ops::add(state[2], c);
  state[3] = Ops::add(state[3], d);
  state[4] = Ops::add(state[4], e);
  state[5] = Ops::add(state[5], f);
  state[6] = Ops::add(state[6], g);
  state[7] = Ops::add(state[7], h);
}

// The digests of the first `n` (at most Ops::kLanes) texts, 32 bytes each at `digests`.
template <class Ops>
void run_lanes(const LaneText* texts, std::size_t n, unsigned char* digests) {
  using V = typename Ops::V;
  constexpr std::size_t kLanes = Ops::kLanes;
  Lane lanes[kLanes];
  std::size_t most = 0;
  for (std::size_t l = 0; l < n; ++l) {
    lanes[l].set(texts[l]);
    if (lanes[l].blocks > most) most = lanes[l].blocks;
  }
  V state[8];
  for (int k = 0; k < 8; ++k) state[k] = Ops::set1(kInitial[k]);
  for (std::size_t b = 0; b < most; ++b) {
    V w[16];
    Ops::load_words(lanes, b, w);
    compress<Ops>(state, w);
    // A lane whose text ends with this block has its digest now; the later blocks it goes
    // through only fill its place.
    bool any = false;
    for (std::size_t l = 0; l < n; ++l) any = any || lanes[l].blocks == b + 1;
    if (!any) continue;
    std::uint32_t words[8][kLanes];
    for (int k = 0; k < 8; ++k) Ops::store(words[k], state[k]);
    for (std::size_t l = 0; l < n; ++l) {
      if (lanes[l].blocks != b + 1) continue;
      for (std::size_t k = 0; k < 8; ++k)
        for (std::size_t byte = 0; byte < 4; ++byte)
          digests[32 * l + 4 * k + byte] = static_cast<unsigned char>(words[k][l] >> (24 - 8 * byte));
    }
  }
}

}  // namespace
}  // namespace velmorada::csv
