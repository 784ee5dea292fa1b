// The lanes in AVX2 vectors. Built with -mavx2 (src/CMakeLists.txt); run only where the processor
// has AVX2.
#include "csv/sha256_lane_forms.hpp"

#if defined(__x86_64__)
#include "csv/sha256_avx2_ops.hpp"

namespace velmorada::csv {

void sha256_lanes_avx2(const LaneText* texts, std::size_t n, unsigned char* digests) {
  run_lanes<Avx2>(texts, n, digests);
}

}  // namespace velmorada::csv
#endif
