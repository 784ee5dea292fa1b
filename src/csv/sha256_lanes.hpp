#pragma once
// SHA-256 of several short texts side by side: eight texts go through the rounds together in the
// lanes of AVX2 vectors. A download hashes every row it writes, and on processors without the
// SHA instructions the one-text-at-a-time digest was a quarter of the download's time; taken
// eight at a time a row costs about a third of that.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace velmorada::csv {

inline constexpr std::size_t kSha256Lanes = 8;
using Sha256Digest = std::array<unsigned char, 32>;

// Whether the lanes are the faster way here: the processor has AVX2 and lacks the SHA
// instructions.
bool sha256_lanes_available();

// The digests of up to kSha256Lanes texts, one per text; only where the processor has AVX2.
void sha256_lanes(std::span<const std::string_view> texts, std::span<Sha256Digest> digests);

}  // namespace velmorada::csv
