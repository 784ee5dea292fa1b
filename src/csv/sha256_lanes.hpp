#pragma once
// SHA-256 of several short texts side by side. A download hashes every row it writes. Without the
// SHA instructions eight texts go through the rounds together in the lanes of 256-bit vectors:
// the one-text-at-a-time digest was a quarter of the download's time, and taken eight at a time a
// row costs about a third of that, less again where AVX-512 gives the rounds a rotate and a
// three-way logic instruction. With the SHA instructions the texts go two at a time, whose rounds
// overlap: a pair costs little more than the library's digest of one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velmorada::csv {

inline constexpr std::size_t kSha256Lanes = 8;
using Sha256Digest = std::array<unsigned char, 32>;
// The instructions the lanes are computed with.
enum class Sha256Form : std::uint8_t { None, Avx2, Avx512, ShaNi };

// The quickest form the processor runs, or None where it runs none of them.
Sha256Form sha256_lanes_form();
// Whether the processor runs this form at all (for the tests, which check every form it has).
bool sha256_form_supported(Sha256Form form);

// The digests of up to kSha256Lanes texts, one per text, in a form the processor runs.
void sha256_lanes(std::span<const std::string_view> texts, std::span<Sha256Digest> digests,
                  Sha256Form form = sha256_lanes_form());

}  // namespace velmorada::csv
