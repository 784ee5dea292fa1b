#pragma once
// The forms of sha256_lanes, one per instruction set, each in a file built for that set: the
// digests of the first `n` texts (n at most kSha256Lanes), 32 bytes each one after another at
// `digests`. sha256_lanes picks one. Plain pointers and sizes only: a file built for another
// instruction set must use no inline library function, whose copy compiled there the linker could
// pick for the whole program.
#include <cstddef>

namespace velmorada::csv {

struct LaneText {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
};

void sha256_lanes_avx2(const LaneText* texts, std::size_t n, unsigned char* digests);
void sha256_lanes_avx512(const LaneText* texts, std::size_t n, unsigned char* digests);
void sha256_lanes_shani(const LaneText* texts, std::size_t n, unsigned char* digests);

}  // namespace velmorada::csv
