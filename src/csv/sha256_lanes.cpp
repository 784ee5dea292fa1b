/*
 * Chooses the SHA-256 form this processor can run, once per process, and passes it up to eight
 * texts at a time. Texts go in as plain pointers and sizes, the form writes its digests into one
 * flat buffer, and they are copied from there to the caller's arrays. Off x86-64 no form is
 * supported and no digest is written.
 */
#include "csv/sha256_lanes.hpp"

#include <algorithm>
#include <cstring>

#include "csv/sha256_lane_forms.hpp"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace velmorada::csv {

#if defined(__x86_64__)

namespace {

bool has_sha_instructions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  // CPUID leaf 7 reports the SHA extensions in EBX bit 29; the call returns 0 where the processor
  // lacks that leaf.
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 29)) != 0;
}

}  // namespace

bool sha256_form_supported(Sha256Form form) {
  switch (form) {
    case Sha256Form::None: return false;
    case Sha256Form::ShaNi: return has_sha_instructions() && __builtin_cpu_supports("sse4.1");
    case Sha256Form::Avx2: return __builtin_cpu_supports("avx2");
    case Sha256Form::Avx512:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
  }
  return false;
}

Sha256Form sha256_lanes_form() {
  // With the SHA instructions two texts at a time go faster than the vector lanes take eight.
  static const Sha256Form form = [] {
    for (Sha256Form f : {Sha256Form::ShaNi, Sha256Form::Avx512, Sha256Form::Avx2})
      if (sha256_form_supported(f)) return f;
    return Sha256Form::None;
  }();
  return form;
}

void sha256_lanes(std::span<const std::string_view> texts, std::span<Sha256Digest> digests, Sha256Form form) {
  // The smallest count wins: 12 texts with room for 5 digests hash only the first 5.
  const std::size_t n = std::min({texts.size(), digests.size(), kSha256Lanes});
  LaneText lane_texts[kSha256Lanes];
  for (std::size_t l = 0; l < n; ++l)
    lane_texts[l] = {reinterpret_cast<const unsigned char*>(texts[l].data()), texts[l].size()};
  unsigned char out[kSha256Lanes * 32];
  if (form == Sha256Form::ShaNi) sha256_lanes_shani(lane_texts, n, out);
  else if (form == Sha256Form::Avx512) sha256_lanes_avx512(lane_texts, n, out);
  else if (form == Sha256Form::Avx2) sha256_lanes_avx2(lane_texts, n, out);
  else return;
  for (std::size_t l = 0; l < n; ++l) std::memcpy(digests[l].data(), out + 32 * l, 32);
}

#else

bool sha256_form_supported(Sha256Form) { return false; }
Sha256Form sha256_lanes_form() { return Sha256Form::None; }
void sha256_lanes(std::span<const std::string_view>, std::span<Sha256Digest>, Sha256Form) {}

#endif

}  // namespace velmorada::csv
