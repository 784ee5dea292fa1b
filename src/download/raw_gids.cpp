#include "download/raw_gids.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "download/metaobject_resolve.hpp"
#include "wire/hex.hpp"
#include "wire/utf8.hpp"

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
// a list inside a string). Any other surrounding is left to the parse. White space around the line
// changes none of this: it is neither a quote, a backslash nor a hex digit.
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

// Backslashes right before `at`.
std::size_t backslashes_before(std::string_view line, std::size_t at) {
  std::size_t n = 0;
  while (at > n && line[at - n - 1] == '\\') ++n;
  return n;
}

constexpr std::size_t kPrefixSize = kMetaobjectGidPrefix.size();
// A place is compared with the prefix only when it holds the prefix's `g` and, this far on, its
// `j`: a pair that other text, the other kinds of id included, seldom holds that far apart.
constexpr std::size_t kSecond = 20;
static_assert(kMetaobjectGidPrefix[0] == 'g' && kMetaobjectGidPrefix[kSecond] == 'j');

// The places of one block of a line that need a closer look, one bit per byte.
template <class Bits>
struct Marks {
  Bits high;       // bytes of a multi-byte sequence (or of a faulty one)
  Bits backslash;  // escapes
  Bits maybe_id;   // the prefix's `g` with its `j` where it belongs

  bool any() const { return (high | backslash | maybe_id) != 0; }
};

// The line read one block at a time: the marks of `kWidth` bytes from `p` (which can read
// kSecond bytes past them) come from one form of vector instructions or another.
struct PlainBytes {
  static constexpr std::size_t kWidth = 16;
  using Bits = std::uint32_t;
  static Marks<Bits> marks(const char* p) {
    Marks<Bits> m{0, 0, 0};
    for (std::size_t k = 0; k < kWidth; ++k) {
      const Bits bit = Bits{1} << k;
      if (static_cast<unsigned char>(p[k]) >= 0x80) m.high |= bit;
      if (p[k] == '\\') m.backslash |= bit;
      if (p[k] == 'g' && p[k + kSecond] == 'j') m.maybe_id |= bit;
    }
    return m;
  }
};

#if defined(__SSE2__)
struct Sse2 {
  static constexpr std::size_t kWidth = 16;
  using Bits = std::uint32_t;
  static Marks<Bits> marks(const char* p) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kSecond));
    const __m128i id = _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8('g')), _mm_cmpeq_epi8(b, _mm_set1_epi8('j')));
    return {static_cast<Bits>(_mm_movemask_epi8(a)),
            static_cast<Bits>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8('\\')))),
            static_cast<Bits>(_mm_movemask_epi8(id))};
  }
};
using Baseline = Sse2;
#else
using Baseline = PlainBytes;
#endif

#if defined(__x86_64__)
struct Avx2 {
  static constexpr std::size_t kWidth = 32;
  using Bits = std::uint32_t;
  [[gnu::target("avx2")]] static Marks<Bits> marks(const char* p) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + kSecond));
    const __m256i id =
        _mm256_and_si256(_mm256_cmpeq_epi8(a, _mm256_set1_epi8('g')), _mm256_cmpeq_epi8(b, _mm256_set1_epi8('j')));
    return {static_cast<Bits>(_mm256_movemask_epi8(a)),
            static_cast<Bits>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, _mm256_set1_epi8('\\')))),
            static_cast<Bits>(_mm256_movemask_epi8(id))};
  }
};
#endif

// The bits of a block's places from `k` on (none when `k` lies past the block).
template <class Bits>
Bits from_place(std::size_t k) {
  return k >= sizeof(Bits) * 8 ? 0 : static_cast<Bits>(~Bits{0} << k);
}

// What the marks lead to, place by place. The places of each kind are looked at in the line's
// order, and each kind's verdict stands on its own, so the kinds may take turns block by block.
class LineReading {
 public:
  LineReading(std::string_view line, std::vector<std::string_view>& ids) : line_(line), ids_(ids) { ids_.clear(); }

  // The marks of the `bits` bytes at `at` (past the line's end a block marks nothing). False
  // once the line is known not to be UTF-8, or once its ids need a parse (then only its UTF-8 is
  // still to be checked, from well_formed_to() on).
  template <class Bits>
  bool take(std::size_t at, Marks<Bits> m, std::size_t bits) {
    // The bytes of a sequence that began in the block before are read already.
    if (well_formed_to_ > at) m.high &= from_place<Bits>(well_formed_to_ - at);
    while (m.high) {
      const std::size_t end = wire::utf8_run_end(line_, at + static_cast<std::size_t>(__builtin_ctzll(m.high)));
      if (end == std::string_view::npos) {
        faulty_ = true;
        return false;
      }
      well_formed_to_ = end;
      m.high &= from_place<Bits>(end - at);
    }
    well_formed_to_ = std::max(well_formed_to_, at + bits);
    for (; m.backslash; m.backslash &= m.backslash - 1)
      if (escapes_a_target(line_, at + static_cast<std::size_t>(__builtin_ctzll(m.backslash)))) return needs_parse();
    for (; m.maybe_id; m.maybe_id &= m.maybe_id - 1)
      if (!take_id(at + static_cast<std::size_t>(__builtin_ctzll(m.maybe_id)))) return needs_parse();
    return true;
  }

  // Every byte before this is part of well-formed UTF-8, and a sequence starts here.
  std::size_t well_formed_to() const { return well_formed_to_; }
  RawRead verdict() const {
    if (faulty_) return RawRead::NotUtf8;
    return parse_ ? RawRead::NeedsParse : RawRead::IdsTold;
  }
  // The rest of the line, from well_formed_to() on, checked by itself.
  void rest_is_utf8(bool yes) { faulty_ = !yes; }

 private:
  bool needs_parse() {
    parse_ = true;
    return false;
  }
  // A place that holds the prefix's `g` and `j`: false when it holds an id the raw text cannot tell.
  bool take_id(std::size_t at) {
    if (line_.size() - at < kPrefixSize || std::memcmp(line_.data() + at, kMetaobjectGidPrefix.data(), kPrefixSize))
      return true;
    std::size_t end = at + kPrefixSize;
    while (end < line_.size() && line_[end] != '"' && line_[end] != '\\') ++end;
    if (end == line_.size()) return false;
    const std::size_t escaped = line_[end] == '\\' ? 1 : 0;
    if (escaped && (end + 1 == line_.size() || line_[end + 1] != '"')) return false;
    if (at == 0 || line_[at - 1] != '"' || backslashes_before(line_, at - 1) != escaped) return false;
    ids_.push_back(line_.substr(at, end - at));
    return true;
  }

  std::string_view line_;
  std::vector<std::string_view>& ids_;
  std::size_t well_formed_to_ = 0;
  bool faulty_ = false;
  bool parse_ = false;
};

// The whole line in blocks of the form's width; the last bytes, which the vectors cannot read
// in place (each block reads kSecond bytes past itself), from a copy padded with zeros, which
// are marked for nothing.
template <class Form>
RawRead read_in(std::string_view line, std::vector<std::string_view>& ids) {
  constexpr std::size_t kWidth = Form::kWidth;
  // Fewer than kWidth + kSecond bytes are left for the copy: as many blocks as that takes (three
  // of 16 bytes, two of 32), the last of them reading kSecond bytes past itself.
  constexpr std::size_t kTailBlocks = (kWidth + kSecond - 1 + kWidth - 1) / kWidth;
  constexpr std::size_t kTailBytes = kTailBlocks * kWidth + kSecond;
  LineReading reading(line, ids);
  const std::size_t n = line.size();
  std::size_t at = 0;
  bool going = true;
  for (; going && n - at >= kWidth + kSecond; at += kWidth)
    if (const auto m = Form::marks(line.data() + at); m.any()) going = reading.take(at, m, kWidth);
  if (going && at < n) {
    std::array<char, kTailBytes> tail{};
    std::memcpy(tail.data(), line.data() + at, n - at);
    for (std::size_t k = 0; going && at + k < n; k += kWidth)
      going = reading.take(at + k, Form::marks(tail.data() + k), std::min(kWidth, n - at - k));
  }
  if (reading.verdict() == RawRead::NeedsParse)
    reading.rest_is_utf8(wire::is_utf8(line.substr(reading.well_formed_to())));
  return reading.verdict();
}

RawRead read_baseline(std::string_view line, std::vector<std::string_view>& ids) {
  return read_in<Baseline>(line, ids);
}

#if defined(__x86_64__)
// Flattened, so that the form's marks, which only code for the same instructions may take in,
// are taken into the loop.
[[gnu::target("avx2"), gnu::flatten]] RawRead read_avx2(std::string_view line, std::vector<std::string_view>& ids) {
  return read_in<Avx2>(line, ids);
}
#endif

}  // namespace

RawReadForm raw_read_form() {
#if defined(__x86_64__)
  static const RawReadForm form = __builtin_cpu_supports("avx2") ? RawReadForm::Avx2 : RawReadForm::Baseline;
  return form;
#else
  return RawReadForm::Baseline;
#endif
}

RawRead read_raw_line(std::string_view line, std::vector<std::string_view>& ids, RawReadForm form) {
#if defined(__x86_64__)
  if (form == RawReadForm::Avx2) return read_avx2(line, ids);
#endif
  (void)form;
  return read_baseline(line, ids);
}

}  // namespace velmorada::download
