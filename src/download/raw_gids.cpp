#include "download/raw_gids.hpp"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "download/metaobject_resolve.hpp"
#include "wire/hex.hpp"

namespace velmorada::download {
namespace {

// Why the raw text is enough. An id is a string (of the line, or of a JSON list inside one of its
// strings, to any depth) that starts with the prefix. Read one level down, each character of a
// string is either written as itself or comes from an escape. An escape that yields a character of
// the prefix is `\/` or `\u00XX`; one that yields a piece of such an escape (a backslash, `u`, a hex
// digit, a slash) is `\\` or `\u00XX` again, and `\\` followed by the rest written as itself leaves
// the same `\/` or `\u00XX` in the raw text. So when the raw text holds no `\/` and no `\u00XX` of
// any of those characters, every id at any depth starts where the prefix stands written in the raw
// text. The id then runs to the quote that ends its string: a plain quote when the prefix follows
// a plain quote (a string of the line), an escaped one when it follows an escaped one (a string of
// a list inside a string). Any other surrounding is left to the parse.
constexpr std::array<bool, 128> escape_targets() {
  std::array<bool, 128> t{};
  for (char c : kMetaobjectGidPrefix) t[static_cast<unsigned char>(c)] = true;
  for (char c : std::string_view("\\/u0123456789abcdefABCDEF")) t[static_cast<unsigned char>(c)] = true;
  return t;
}
constexpr std::array<bool, 128> kEscapeTargets = escape_targets();

// Whether the backslash at `at` starts `\/` or a `\uXXXX` of one of the escape targets.
bool escapes_a_target(std::string_view line, std::size_t at) {
  if (at + 1 >= line.size()) return false;
  if (line[at + 1] == '/') return true;
  if (line[at + 1] != 'u' || at + 6 > line.size()) return false;
  int cp = 0;
  for (std::size_t k = at + 2; k < at + 6; ++k) {
    int h = wire::hex_value(line[k]);
    if (h < 0) return false;
    cp = cp * 16 + h;
  }
  return cp < 0x80 && kEscapeTargets[static_cast<std::size_t>(cp)];
}

std::size_t find(std::string_view line, char c, std::size_t from) {
  if (from >= line.size()) return std::string_view::npos;
  const void* hit = std::memchr(line.data() + from, c, line.size() - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - line.data()) : std::string_view::npos;
}

// Where the prefix stands at or after `from`. Lines are searched for it sixteen places at a time
// where SSE2 is there: a place is compared only when it holds the prefix's `g` and, twenty bytes
// on, its `j`, a pair that other text, the other kinds of id included, seldom holds that far apart.
std::size_t find_prefix(std::string_view line, std::size_t from) {
  constexpr std::size_t kSize = kMetaobjectGidPrefix.size();
  if (from >= line.size() || line.size() - from < kSize) return std::string_view::npos;
  std::size_t at = from;
#if defined(__SSE2__)
  constexpr std::size_t kSecond = 20;
  static_assert(kMetaobjectGidPrefix[0] == 'g' && kMetaobjectGidPrefix[kSecond] == 'j');
  const __m128i first = _mm_set1_epi8('g'), second = _mm_set1_epi8('j');
  const char* p = line.data();
  for (; line.size() - at >= kSize + 15; at += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + kSecond));
    auto both =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
    for (; both; both &= both - 1) {
      std::size_t k = at + static_cast<std::size_t>(__builtin_ctz(both));
      if (std::memcmp(p + k, kMetaobjectGidPrefix.data(), kSize) == 0) return k;
    }
  }
#endif
  for (; line.size() - at >= kSize; ++at) {
    at = find(line, 'g', at);
    if (at == std::string_view::npos || line.size() - at < kSize) break;
    if (line.compare(at, kSize, kMetaobjectGidPrefix) == 0) return at;
  }
  return std::string_view::npos;
}

// Backslashes right before `at`.
std::size_t backslashes_before(std::string_view line, std::size_t at) {
  std::size_t n = 0;
  while (at > n && line[at - n - 1] == '\\') ++n;
  return n;
}

}  // namespace

bool raw_metaobject_gids(std::string_view line, std::vector<std::string_view>& out) {
  out.clear();
  for (std::size_t at = find(line, '\\', 0); at != std::string_view::npos; at = find(line, '\\', at + 1))
    if (escapes_a_target(line, at)) return false;
  constexpr std::size_t kPrefixSize = kMetaobjectGidPrefix.size();
  for (std::size_t at = find_prefix(line, 0); at != std::string_view::npos; at = find_prefix(line, at + kPrefixSize)) {
    std::size_t end = at + kPrefixSize;
    while (end < line.size() && line[end] != '"' && line[end] != '\\') ++end;
    if (end == line.size()) return false;
    const std::size_t escaped = line[end] == '\\' ? 1 : 0;
    if (escaped && (end + 1 == line.size() || line[end + 1] != '"')) return false;
    if (at == 0 || line[at - 1] != '"' || backslashes_before(line, at - 1) != escaped) return false;
    out.push_back(line.substr(at, end - at));
  }
  return true;
}

}  // namespace velmorada::download
