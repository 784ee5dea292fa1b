// The lanes in the same 256-bit vectors with AVX-512's instructions for them (AVX512VL): a rotate
// where AVX2 takes two shifts and an or, and one three-way logic instruction for each of the
// rounds' xor of three, choice and majority. Sixteen lanes in 512-bit vectors took fewer
// instructions still, but the downloads ran slower with them: the core lowers its clock for
// 512-bit work, and everything else the workers do pays for it. Built with -mavx2 -mavx512f
// -mavx512vl and its copies and fills kept to 256 bits (src/CMakeLists.txt); run only where the
// processor has these.
#include "csv/sha256_lane_forms.hpp"

#if defined(__x86_64__)
// GCC 12 takes the deliberately undefined source of the AVX-512 intrinsics (_mm256_undefined_si256)
// for a value used before it is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "csv/sha256_avx2_ops.hpp"

namespace velmorada::csv {
namespace {

struct Avx512Vl : Avx2 {
  // The truth tables of a ^ b ^ c, a ? b : c and the majority of three, for vpternlogd.
  static V xor3(V a, V b, V c) { return _mm256_ternarylogic_epi32(a, b, c, 0x96); }
  static V choose(V e, V f, V g) { return _mm256_ternarylogic_epi32(e, f, g, 0xCA); }
  static V majority(V a, V b, V c) { return _mm256_ternarylogic_epi32(a, b, c, 0xE8); }
  template <int N>
  static V rotr(V x) {
    return _mm256_ror_epi32(x, N);
  }
};

}  // namespace

void sha256_lanes_avx512(const LaneText* texts, std::size_t n, unsigned char* digests) {
  run_lanes<Avx512Vl>(texts, n, digests);
}

}  // namespace velmorada::csv
#endif
