#include "wire/json_parser.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "wire/hex.hpp"
#include "wire/short_bytes.hpp"

namespace velmorada::wire {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Writes the UTF-8 form of `cp` at `w`; the position after it.
char* put_utf8(char* w, std::uint32_t cp) {
  if (cp < 0x80) {
    *w++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *w++ = static_cast<char>(0xC0 | (cp >> 6));
    *w++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *w++ = static_cast<char>(0xE0 | (cp >> 12));
    *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *w++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *w++ = static_cast<char>(0xF0 | (cp >> 18));
    *w++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *w++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return w;
}

// Whether a number that does not fit a double is too large (rather than too small): the decimal
// position of its first significant digit, plus its exponent, is above zero.
bool magnitude_overflows(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  long long point = 0;       // digits before the decimal point
  long long first_sig = -1;  // index (among all mantissa digits) of the first non-zero digit
  long long index = 0;
  bool in_fraction = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.') {
      in_fraction = true;
      continue;
    }
    if (!is_digit(c)) break;
    if (!in_fraction) ++point;
    if (c != '0' && first_sig < 0) first_sig = index;
    ++index;
  }
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    for (; i < text.size() && is_digit(text[i]); ++i)
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
    if (neg) exponent = -exponent;
  }
  if (first_sig < 0) return false;
  return point - first_sig + exponent > 0;
}

#if defined(__SSE2__)
// The bytes of the sixteen at `p` that end a run of plain string text, one bit each.
[[gnu::always_inline]] inline std::uint32_t run_ends16(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);  // v <= 0x1F, unsigned
  const __m128i quote_or_backslash =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(quote_or_backslash, control)));
}
#endif

// The first byte at or after `p` that ends a run of plain string text: a quote, a backslash or a
// control character (or `end`). Sixteen bytes at a time where SSE2 is there, else eight. Near the
// end of the text (which starts at `begin`), its last sixteen bytes are read at once, those before
// `p` left out, so that only a text shorter than that leaves bytes to be read singly. Every string
// and key of a line starts with it, most of them short, so it is inlined into its callers.
[[gnu::always_inline]] inline const char* plain_run(const char* begin, const char* p, const char* end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    if (const std::uint32_t mask = run_ends16(p)) return p + __builtin_ctz(mask);
    p += 16;
  }
  if (end - begin < 16) return p;
  const std::uint32_t mask = run_ends16(end - 16) >> (16 - (end - p));
  return mask ? p + __builtin_ctz(mask) : end;
#else
  (void)begin;
  while (end - p >= 8) {
    const auto v = load_word<std::uint64_t>(p);
    if (has_byte(v, '"') | has_byte(v, '\\') | has_byte_below(v, 0x20)) break;
    p += 8;
  }
  return p;
#endif
}

// The elements (or members) of the lists (or objects) being read, one stack for them all: those of
// a list go on top of those of the lists around it and are taken off when it ends. Its room is a
// vector kept from line to line. Every member of every line is put here, so a push is a compare and
// a store: the vector's own push_back, which the compiler left out of line, cost more than the rest
// of the member's work.
template <class T>
class ReadStack {
 public:
  explicit ReadStack(std::vector<T>& room) : room_(room), top_(room.data()), end_(room.data() + room.size()) {}

  std::size_t height() const { return static_cast<std::size_t>(top_ - room_.data()); }

  void push(const T& v) {
    if (top_ == end_) [[unlikely]]
      grow();
    *top_++ = v;
  }

  // Moves the elements above `height` into `arena`, in order, and takes them off.
  const T* pop_into(Arena& arena, std::size_t height) {
    const std::size_t n = this->height() - height;
    T* out = arena.allocate_array<T>(n);
    if (n) std::memcpy(static_cast<void*>(out), room_.data() + height, n * sizeof(T));
    top_ = room_.data() + height;
    return out;
  }

 private:
  [[gnu::noinline]] void grow() {
    const std::size_t h = height();
    room_.resize(2 * room_.size() + 64);
    top_ = room_.data() + h;
    end_ = room_.data() + room_.size();
  }

  std::vector<T>& room_;
  T* top_;
  T* end_;
};

// What a reading makes of the text: fixed for each of the reader's uses, so that a member of a line
// that parse() reads (the download's every cell) is tested for none of the others'.
struct Reading {
  bool build;       // the value is built
  bool as_written;  // string values with escapes are checked and kept as written
  bool strings;     // string values are listed in State::strings
  bool outline;     // the outermost object's members are listed in State::outline
};
constexpr Reading kParse{.build = true, .as_written = false, .strings = false, .outline = false};
constexpr Reading kParseAsWritten{.build = true, .as_written = true, .strings = false, .outline = false};
constexpr Reading kStringValues{.build = false, .as_written = false, .strings = true, .outline = false};
constexpr Reading kOutline{.build = false, .as_written = false, .strings = false, .outline = true};

}  // namespace

struct JsonParser::State {
  State(std::string_view text, Arena& into, JsonParser& parser)
      : begin(text.data()),
        p(text.data()),
        end(text.data() + text.size()),
        arena(&into),
        values(parser.values_),
        members(parser.members_),
        scratch(parser.scratch_) {}

  const char* begin;
  const char* p;
  const char* end;
  Arena* arena;  // where unescaped strings and containers go
  ReadStack<JValue> values;
  ReadStack<JMember> members;
  std::string& scratch;  // unescaped text of the string being read
  int depth = 0;
  std::string error;
  // Reading::strings: string values are listed here.
  std::vector<std::string_view>* strings = nullptr;
  // Reading::outline: the members of the outermost object are listed here with the text of their
  // values.
  std::vector<MemberText>* outline = nullptr;
  // When set (with `outline`), the members of the outermost object's member named `inner_key`
  // are listed in its `inner`, when that member's value is an object.
  Outline* inner = nullptr;
  std::string_view inner_key = {};
  bool in_inner = false;  // reading the value of the outermost object's member named `inner_key`
  // When set (with `inner`), a member of the inner object whose value is a list of lists of
  // strings is read as that table in the same pass, its unescaped cells going here.
  Arena* table_cells = nullptr;

  bool fail(const char* what) {
    error = fmt::format("{} at line 1 column {}", what, p - begin + 1);
    return false;
  }

  // Compact text has no white space between tokens: a byte above the blank ends the run at once.
  void skip_ws() {
    while (p < end && static_cast<unsigned char>(*p) <= ' ' && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
      ++p;
  }
  // Whether the next byte is `c`, with no white space before it: the one test compact text needs
  // between tokens. Where it is not, the caller skips white space and tests again as it would have.
  bool next_is(char c) const { return p < end && *p == c; }

  bool literal(const char* word, std::size_t n, JValue::Kind kind, JValue& out) {
    if (static_cast<std::size_t>(end - p) < n || std::memcmp(p, word, n) != 0) {
      // Point at the first byte that differs, as a reader of the message would expect.
      std::size_t k = 0;
      while (p + k < end && k < n && p[k] == word[k]) ++k;
      p += k;
      return fail(p >= end ? "EOF while parsing a value" : "expected ident");
    }
    p += n;
    out.kind = kind;
    return true;
  }

  // A string at its opening quote. Most are plain text up to their closing quote, found in the
  // first scan; the rest go on out of line, so the plain case stays small enough to inline.
  [[gnu::always_inline]] bool string(std::string_view& out) {
    const char* start = ++p;
    p = plain_run(begin, start, end);
    if (p < end && *p == '"' && p - start <= std::numeric_limits<std::uint32_t>::max()) {
      out = {start, static_cast<std::size_t>(p - start)};
      ++p;
      return true;
    }
    return string_rest(start, out);
  }

  [[gnu::noinline]] bool string_rest(const char* start, std::string_view& out) {
    while (p < end) {
      auto c = static_cast<unsigned char>(*p);
      if (c == '"') {
        if (p - start > std::numeric_limits<std::uint32_t>::max()) return fail("string too long");
        out = {start, static_cast<std::size_t>(p - start)};
        ++p;
        return true;
      }
      if (c == '\\') return escaped_string(start, out);
      if (c < 0x20) return fail("control character (\\u0000-\\u001F) found while parsing a string");
      ++p;
    }
    return fail("EOF while parsing a string");
  }

  // A string value for parse_as_written (which builds the value), at its opening quote: as string(),
  // but a text with escapes is only checked, and kept as written.
  [[gnu::always_inline]] bool string_as_written(JValue& out) {
    const char* start = ++p;
    p = plain_run(begin, start, end);
    if (p < end && *p == '"' && p - start <= std::numeric_limits<std::uint32_t>::max()) {
      out = JValue::make_string({start, static_cast<std::size_t>(p - start)});
      ++p;
      return true;
    }
    return string_as_written_rest(start, out);
  }

  [[gnu::noinline]] bool string_as_written_rest(const char* start, JValue& out) {
    while (p < end) {
      auto c = static_cast<unsigned char>(*p);
      if (c == '"' || c == '\\') {
        const bool escaped = c == '\\';
        char unwritten = 0;
        if (escaped && !unescape<false>(start, &unwritten)) return false;
        const char* close = escaped ? p - 1 : p;
        if (close - start > std::numeric_limits<std::uint32_t>::max()) return fail("string too long");
        if (!escaped) ++p;
        out = JValue::make_string({start, static_cast<std::size_t>(close - start)});
        out.escaped = escaped;
        return true;
      }
      if (c < 0x20) return fail("control character (\\u0000-\\u001F) found while parsing a string");
      ++p;
    }
    return fail("EOF while parsing a string");
  }

  bool hex4(std::uint32_t& out) {
    if (end - p < 4) {
      p = end;
      return fail("EOF while parsing a string");
    }
    out = 0;
    for (int k = 0; k < 4; ++k) {
      int h = hex_value(p[k]);
      if (h < 0) {
        p += k;
        return fail("invalid escape");
      }
      out = out * 16 + static_cast<std::uint32_t>(h);
    }
    p += 4;
    return true;
  }

  // The slow path, from the first backslash on: the text is unescaped into the arena. No escape
  // is shorter than what it stands for, so the rest of the text bounds the unescaped string and it
  // is written in place, without a check for room at every character.
  bool escaped_string(const char* start, std::string_view& out) {
    bool closed = false;
    scratch.clear();
    scratch.resize_and_overwrite(static_cast<std::size_t>(end - start), [&](char* buf, std::size_t) {
      char* w = unescape<true>(start, buf);
      closed = w != nullptr;
      return closed ? static_cast<std::size_t>(w - buf) : 0;
    });
    if (!closed) return false;
    if (scratch.size() > std::numeric_limits<std::uint32_t>::max()) return fail("string too long");
    out = arena->copy(scratch);
    return true;
  }

  // Copies the string's text from `start` to `w`, unescaped, up to its closing quote (read). The
  // position after the text written, or null at a fault. Without `Write` the text is only checked,
  // the same way, and nothing is written: the answer is then `w` itself or null.
  template <bool Write>
  char* unescape(const char* start, char* w) {
    if constexpr (Write) {
      std::memcpy(w, start, static_cast<std::size_t>(p - start));
      w += p - start;
    }
    // `p` is at a backslash, a quote, a control byte, or a plain byte near the end that the scan
    // left to be read singly; after each, the plain run that follows is scanned at once.
    for (;;) {
      if (p >= end) return fail_at("EOF while parsing a string");
      auto c = static_cast<unsigned char>(*p);
      if (c != '\\') {
        if (c == '"') {
          ++p;
          return w;
        }
        if (c < 0x20) return fail_at("control character (\\u0000-\\u001F) found while parsing a string");
        ++p;
        if constexpr (Write) *w++ = static_cast<char>(c);
        scan_run<Write>(w);
        continue;
      }
      ++p;
      if (p >= end) return fail_at("EOF while parsing a string");
      char e = *p++;
      char plain = 0;
      switch (e) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u': {
          std::uint32_t cp;
          if (!hex4(cp)) return nullptr;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_at("lone leading surrogate in hex escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end - p < 2 || p[0] != '\\' || p[1] != 'u') {
              if (p >= end) return fail_at("EOF while parsing a string");
              return fail_at("unexpected end of hex escape");
            }
            p += 2;
            std::uint32_t low;
            if (!hex4(low)) return nullptr;
            if (low < 0xDC00 || low > 0xDFFF) return fail_at("lone leading surrogate in hex escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          if constexpr (Write) w = put_utf8(w, cp);
          scan_run<Write>(w);
          continue;
        }
        default: --p; return fail_at("invalid escape");
      }
      if constexpr (Write) *w++ = plain;
      scan_run<Write>(w);
    }
  }

  // Moves `p` over the plain text from it on, copying it to `w` with `Write`.
  template <bool Write>
  [[gnu::always_inline]] void scan_run(char*& w) {
    const char* run = p;
    p = plain_run(begin, p, end);
    if constexpr (Write) {
      std::memcpy(w, run, static_cast<std::size_t>(p - run));
      w += p - run;
    }
  }

  // fail() for a step that answers a position.
  char* fail_at(const char* what) {
    fail(what);
    return nullptr;
  }

  // `v` followed by the `n` digits at `q`, as a number that must fit 64 bits.
  static std::uint64_t digits_value(const char* q, std::size_t n, std::uint64_t v = 0) {
    for (const char* stop = q + n; q < stop; ++q) v = v * 10 + static_cast<std::uint64_t>(*q - '0');
    return v;
  }

  bool number(JValue& out) {
    const char* s = p;
    bool negative = false;
    if (*p == '-') {
      negative = true;
      ++p;
    }
    if (p >= end) return fail("EOF while parsing a value");
    const char* int_start = p;
    if (*p == '0') {
      ++p;
      if (p < end && is_digit(*p)) return fail("invalid number");
    } else if (*p >= '1' && *p <= '9') {
      while (p < end && is_digit(*p)) ++p;
    } else {
      return fail("invalid number");
    }
    const char* int_end = p;
    const char* fraction = p;  // its digits, up to `fraction_end`
    const char* fraction_end = p;
    bool exponent = false;
    if (p < end && *p == '.') {
      ++p;
      if (p >= end || !is_digit(*p)) return fail(p >= end ? "EOF while parsing a value" : "invalid number");
      fraction = p;
      while (p < end && is_digit(*p)) ++p;
      fraction_end = p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p < end && (*p == '+' || *p == '-')) ++p;
      if (p >= end || !is_digit(*p)) return fail(p >= end ? "EOF while parsing a value" : "invalid number");
      while (p < end && is_digit(*p)) ++p;
      exponent = true;
    }
    const auto int_digits = static_cast<std::size_t>(int_end - int_start);
    const auto fraction_digits = static_cast<std::size_t>(fraction_end - fraction);
    const bool is_float = exponent || fraction_end != int_end;
    // Up to 19 digits fit 64 bits; a longer integer is counted with a check at each digit.
    if (!is_float) {
      std::uint64_t v = 0;
      bool overflow = false;
      if (int_digits <= 19) {
        v = digits_value(int_start, int_digits);
      } else {
        for (const char* q = int_start; q < int_end; ++q) {
          auto d = static_cast<std::uint64_t>(*q - '0');
          if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
            overflow = true;
            break;
          }
          v = v * 10 + d;
        }
      }
      if (!overflow) {
        if (!negative) {
          out.kind = JValue::Kind::UInt;
          out.u = v;
          return true;
        }
        constexpr auto kMinMagnitude = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
        if (v != 0 && v <= kMinMagnitude) {  // "-0" is read as the float -0.0
          out.kind = JValue::Kind::Int;
          out.i = v == kMinMagnitude ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v);
          return true;
        }
      }
    }
    // A decimal of at most 15 digits without an exponent is its digits over a power of ten, both
    // exact as doubles: the one division rounds to the nearest double, as from_chars does.
    if (!exponent && int_digits + fraction_digits <= 15) {
      const double digits =
          static_cast<double>(digits_value(fraction, fraction_digits, digits_value(int_start, int_digits)));
      const double magnitude = digits / kPowersOfTen[fraction_digits];
      out.kind = JValue::Kind::Float;
      out.d = negative ? -magnitude : magnitude;
      return true;
    }
    double d = 0;
    auto [ptr, ec] = std::from_chars(s, p, d);
    if (ec == std::errc::result_out_of_range) {
      if (magnitude_overflows({s, static_cast<std::size_t>(p - s)})) {
        p = s;
        return fail("number out of range");
      }
      d = negative ? -0.0 : 0.0;
    } else if (ec != std::errc() || ptr != p) {
      p = s;
      return fail("invalid number");
    }
    if (!std::isfinite(d)) {
      p = s;
      return fail("number out of range");
    }
    out.kind = JValue::Kind::Float;
    out.d = d;
    return true;
  }

  // A list at `p` ('['), each element read by `element`.
  template <class F>
  bool list(F element) {
    if (++depth > kMaxDepth) return fail("recursion limit exceeded");
    ++p;
    skip_ws();
    if (p < end && *p == ']') {
      ++p;
    } else {
      for (;;) {
        if (!element()) return false;
        if (!next_is(',')) skip_ws();
        if (p >= end) return fail("EOF while parsing a list");
        if (*p == ',') {
          ++p;
          skip_ws();
          if (p < end && *p == ']') return fail("trailing comma");
          continue;
        }
        if (*p == ']') {
          ++p;
          break;
        }
        return fail("expected `,` or `]`");
      }
    }
    --depth;
    return true;
  }

  template <Reading R>
  bool array(JValue& out) {
    const std::size_t base = values.height();
    bool read = list([&] {
      JValue v;
      if (!(next_is('"') ? string_value<R>(v) : value_here<R>(v))) return false;
      if constexpr (R.build) values.push(v);
      return true;
    });
    if (!read) return false;
    if constexpr (!R.build) return true;
    const std::size_t n = values.height() - base;
    if (n > std::numeric_limits<std::uint32_t>::max()) return fail("list too long");
    out.kind = JValue::Kind::Array;
    out.size = static_cast<std::uint32_t>(n);
    out.items = values.pop_into(*arena, base);
    return true;
  }

  // A list of lists of strings at `p`, each inner list appended to `rows`; false at any other shape.
  bool string_table(StringTable& rows) {
    if (p >= end || *p != '[') return false;
    std::vector<std::string_view> cells;
    auto cell = [&] {
      skip_ws();
      std::string_view s;
      if (p >= end || *p != '"' || !string(s)) return false;
      cells.push_back(s);
      return true;
    };
    return list([&] {
      skip_ws();
      if (p >= end || *p != '[') return false;
      cells.clear();
      if (!list(cell)) return false;
      rows.emplace_back(cells.begin(), cells.end());
      return true;
    });
  }

  template <Reading R>
  bool object(JValue& out) {
    if (++depth > kMaxDepth) return fail("recursion limit exceeded");
    ++p;
    const std::size_t base = members.height();
    skip_ws();
    if (p < end && *p == '}') {
      ++p;
    } else {
      for (;;) {
        if (!next_is('"')) {
          skip_ws();
          if (p >= end) return fail("EOF while parsing an object");
          if (*p != '"') return fail(*p == '}' ? "trailing comma" : "key must be a string");
        }
        JMember m;
        if (!string(m.key)) return false;
        if (!next_is(':')) {
          skip_ws();
          if (p >= end) return fail("EOF while parsing an object");
          if (*p != ':') return fail("expected `:`");
        }
        ++p;
        skip_ws();
        const char* value_start = p;
        if constexpr (R.outline) {
          if (inner && depth == 1) begin_inner(m.key);
          std::shared_ptr<const StringTable> table = in_inner && depth == 2 ? inner_table() : nullptr;
          if (!table && !value_here<R>(m.value)) return false;
          list_member(m.key, value_start, std::move(table));
        } else if (!(next_is('"') ? string_value<R>(m.value) : value_here<R>(m.value))) {
          return false;
        }
        if constexpr (R.build) members.push(m);
        if (!next_is(',')) skip_ws();
        if (p >= end) return fail("EOF while parsing an object");
        if (*p == ',') {
          ++p;
          continue;
        }
        if (*p == '}') {
          ++p;
          break;
        }
        return fail("expected `,` or `}`");
      }
    }
    --depth;
    if constexpr (!R.build) return true;
    const std::size_t n = members.height() - base;
    if (n > std::numeric_limits<std::uint32_t>::max()) return fail("object too large");
    out.kind = JValue::Kind::Object;
    out.size = static_cast<std::uint32_t>(n);
    out.members = members.pop_into(*arena, base);
    return true;
  }

  // After the value of a member, from `value_start` on, for an outline.
  void list_member(std::string_view key, const char* value_start, std::shared_ptr<const StringTable> table) {
    MemberText text{key, {value_start, static_cast<std::size_t>(p - value_start)}, std::move(table)};
    if (depth == 1) outline->push_back(text);
    if (in_inner && depth == 2) inner->inner.push_back(text);
    if (depth == 1) in_inner = false;
  }

  // At the value of a member of the inner object: the table it holds when it is a list of lists of
  // strings (read, `p` after it), else none and `p` where it was, for the value to be read as any
  // other. A value that turns out otherwise part way is read again from its start; its cells read
  // so far are dropped.
  std::shared_ptr<const StringTable> inner_table() {
    if (!table_cells || p >= end || *p != '[') return nullptr;
    const char* start = p;
    const int at_depth = depth;
    const Arena::Mark mark = table_cells->mark();
    auto table = std::make_shared<StringTable>();
    Arena* own = arena;
    arena = table_cells;
    const bool read = string_table(*table);
    arena = own;
    if (read) return table;
    table_cells->rollback(mark);
    p = start;
    depth = at_depth;
    error.clear();
    return nullptr;
  }

  // At the value of a member of the outermost object named `key`: when it is the inner member, its
  // members are listed while it is read, in place of any earlier one's.
  void begin_inner(std::string_view key) {
    in_inner = key == inner_key;
    if (!in_inner) return;
    inner->inner.clear();
    inner->inner_object = p < end && *p == '{';
  }

  template <Reading R>
  bool value(JValue& out) {
    skip_ws();
    return value_here<R>(out);
  }

  // A string value at its opening quote. Most values of a line are strings: the readers of members
  // and elements take them here themselves, without a call to value_here each.
  template <Reading R>
  [[gnu::always_inline]] bool string_value(JValue& out) {
    if constexpr (R.as_written) return string_as_written(out);
    std::string_view s;
    if (!string(s)) return false;
    if constexpr (R.strings) strings->push_back(s);
    if constexpr (R.build) out = JValue::make_string(s);
    return true;
  }

  // A value at `p`, white space before it skipped.
  template <Reading R>
  bool value_here(JValue& out) {
    if (p >= end) return fail("EOF while parsing a value");
    switch (*p) {
      case '{': return object<R>(out);
      case '[': return array<R>(out);
      case '"': return string_value<R>(out);
      case 't': return literal("true", 4, JValue::Kind::True, out);
      case 'f': return literal("false", 5, JValue::Kind::False, out);
      case 'n': return literal("null", 4, JValue::Kind::Null, out);
      default:
        if (*p == '-' || is_digit(*p)) return number(out);
        return fail("expected value");
    }
  }
};

void JsonParser::keep_scratch_small() {
  // Room for the strings of ordinary lines is kept from line to line; that of an unusually long
  // one is handed back.
  if (scratch_.capacity() > 1024 * 1024) scratch_ = std::string();
}

R<const JValue*> JsonParser::parse(std::string_view text, Arena& arena) { return parse_value(text, arena, false); }

R<const JValue*> JsonParser::parse_as_written(std::string_view text, Arena& arena) {
  return parse_value(text, arena, true);
}

R<const JValue*> JsonParser::parse_value(std::string_view text, Arena& arena, bool as_written) {
  keep_scratch_small();
  State st(text, arena, *this);
  JValue root;
  if (!(as_written ? st.value<kParseAsWritten>(root) : st.value<kParse>(root))) return refuse(std::move(st.error));
  st.skip_ws();
  if (st.p != st.end) {
    st.fail("trailing characters");
    return refuse(std::move(st.error));
  }
  auto* out = arena.allocate_array<JValue>(1);
  *out = root;
  return out;
}

std::string_view JsonParser::unescaped(const JValue& v, Arena& arena) {
  if (!v.escaped) return v.string();
  // The text as written still stands between its quotes in the line it was read from, which
  // parse_as_written checked: read again from its opening quote, it unescapes without a fault.
  const char* open = v.str - 1;
  State st({open, v.size + 2}, arena, *this);
  std::string_view out;
  (void)st.string(out);
  return out;
}

bool JsonParser::string_values(std::string_view text, Arena& arena, std::vector<std::string_view>& out) {
  out.clear();
  keep_scratch_small();
  State st(text, arena, *this);
  st.strings = &out;
  JValue root;
  if (!st.value<kStringValues>(root)) return false;
  st.skip_ws();
  return st.p == st.end;
}

R<JsonParser::Outline> JsonParser::outline(std::string_view text, Arena& arena, std::optional<std::string_view> inner,
                                           Arena* table_cells) {
  Outline out;
  keep_scratch_small();
  State st(text, arena, *this);
  st.outline = &out.members;
  if (inner) {
    st.inner = &out;
    st.inner_key = *inner;
    st.table_cells = table_cells;
  }
  st.skip_ws();
  out.object = st.p < st.end && *st.p == '{';
  JValue root;
  if (!st.value<kOutline>(root)) return refuse(std::move(st.error));
  st.skip_ws();
  if (st.p != st.end) {
    st.fail("trailing characters");
    return refuse(std::move(st.error));
  }
  return out;
}

bool JsonParser::string_table(std::string_view text, Arena& arena, StringTable& rows) {
  rows.clear();
  keep_scratch_small();
  State st(text, arena, *this);
  st.skip_ws();
  if (!st.string_table(rows)) return false;
  st.skip_ws();
  return st.p == st.end;
}

}  // namespace velmorada::wire
