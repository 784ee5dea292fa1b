#include "wire/json_write.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "wire/cores.hpp"
#include "wire/in_pieces.hpp"
#include "wire/utf8.hpp"

namespace velmorada::wire {
namespace {

// Whether any of the 8 bytes in `v` is non-ASCII, below 0x20, a quote or a backslash.
bool word_needs_look(std::uint64_t v) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  auto has_zero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
  std::uint64_t below_space = (v - kOnes * 0x20) & ~v & kHighs;
  return ((v & kHighs) | below_space | has_zero(v ^ (kOnes * '"')) | has_zero(v ^ (kOnes * '\\'))) != 0;
}

// Steps `i` past the next 8 bytes of `p` (of `n`) when none of them needs a look; answers whether
// it did. Both walks over a text open with it: most of a text is plain ASCII.
inline bool skip_plain_word(const unsigned char* p, std::size_t n, std::size_t& i) {
  if (n - i < 8) return false;
  std::uint64_t w;
  std::memcpy(&w, p + i, 8);
  if (word_needs_look(w)) return false;
  i += 8;
  return true;
}

// The careful way, for a text that is not valid UTF-8: each bad byte run is replaced as the
// library replaces it.
void append_replacing(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  if (out.size() + n + 2 > out.capacity()) out.reserve(std::max(out.size() + n + 2, 2 * out.capacity()));
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  std::size_t i = 0;
  while (i < n) {
    if (skip_plain_word(p, n, i)) continue;
    unsigned char c = p[i];
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      if (std::size_t len = utf8_sequence_length(s.substr(i))) {
        i += len;
        continue;
      }
      // Invalid UTF-8: the library replaces it; hand it the bytes up to the next ASCII byte, a
      // boundary no sequence crosses.
      out.append(s, run, i - run);
      std::size_t next = i;
      while (next < n && p[next] >= 0x80) ++next;
      std::string piece = Json(std::string(s.substr(i, next - i))).dump(-1, ' ', false, Json::error_handler_t::replace);
      out.append(piece, 1, piece.size() - 2);
      i = run = next;
      continue;
    }
    out.append(s, run, i - run);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    run = ++i;
  }
  out.append(s, run, n - run);
  out += '"';
}

// Bytes a byte takes beyond itself inside a JSON string: 1 for `"`, `\` and the controls with a
// short form, 5 for the other controls (\u00XX), none for every other byte.
constexpr std::array<std::uint8_t, 256> kEscapeExtra = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 5;
  for (int c : {'"', '\\', '\b', '\t', '\n', '\f', '\r'}) t[c] = 1;
  return t;
}();

// The escape of a byte that needs one, written at `o`; answers where it ends. Quotes come first:
// JSON lines inside an answer have one every few bytes.
inline char* write_escape(char* o, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  *o++ = '\\';
  if (c == '"' || c == '\\') {
    *o++ = static_cast<char>(c);
    return o;
  }
  switch (c) {
    case '\b': *o++ = 'b'; break;
    case '\t': *o++ = 't'; break;
    case '\n': *o++ = 'n'; break;
    case '\f': *o++ = 'f'; break;
    case '\r': *o++ = 'r'; break;
    default:
      *o++ = 'u';
      *o++ = '0';
      *o++ = '0';
      *o++ = kHex[c >> 4];
      *o++ = kHex[c & 0xF];
  }
  return o;
}

#if defined(__SSE2__)
// The bits set in each byte value: without the popcnt instruction (not in the baseline x86-64 the
// program is built for) a count is a library call, once per sixteen bytes of an answer.
constexpr std::array<std::uint8_t, 256> kBitsSet = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 1; b < 256; ++b) t[b] = static_cast<std::uint8_t>(t[b >> 1] + (b & 1));
  return t;
}();

// Bit masks of sixteen bytes: quotes and backslashes, controls (below U+0020), bytes past ASCII.
struct Block {
  unsigned special;
  unsigned control;
  unsigned high;
};
Block block_at(const unsigned char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
  const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);  // v <= 0x1F, unsigned
  return {static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(quote, backslash))),
          static_cast<unsigned>(_mm_movemask_epi8(control)), static_cast<unsigned>(_mm_movemask_epi8(v))};
}
#endif

// What escaping some bytes adds to them, and whether any is past ASCII (then to be checked as UTF-8).
struct EscapeCount {
  std::size_t extra = 0;
  bool beyond_ascii = false;
};

// The first pass: the escaped size, a word at a time over plain ASCII.
EscapeCount count_escapes(const unsigned char* p, std::size_t n) {
  EscapeCount c;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: a block without controls adds one byte per quote and backslash.
  for (; n - i >= 16; i += 16) {
    const Block b = block_at(p + i);
    c.beyond_ascii = c.beyond_ascii || b.high;
    if (!b.control) {
      c.extra += static_cast<std::size_t>(kBitsSet[b.special & 0xFF] + kBitsSet[b.special >> 8]);
      continue;
    }
    for (std::size_t j = i; j < i + 16; ++j) c.extra += kEscapeExtra[p[j]];
  }
#endif
  while (i < n) {
    if (skip_plain_word(p, n, i)) continue;
    const std::size_t stop = std::min(n, i + 8);
    for (; i < stop; ++i) {
      c.extra += kEscapeExtra[p[i]];
      c.beyond_ascii = c.beyond_ascii || p[i] >= 0x80;
    }
  }
  return c;
}

// The second pass: the `n` bytes at `p` escaped into exactly the n + `extra` bytes at `o`, nothing
// written past them.
void write_escaped(char* o, const unsigned char* p, std::size_t n, std::size_t extra) {
  if (extra == 0) {
    std::memcpy(o, p, n);
    return;
  }
  std::size_t j = 0;
#if defined(__SSE2__)
  // Sixteen bytes are stored whole, and the output moves on only past those before the first
  // byte to escape, whose escape then follows: a line has a quote every few bytes, and a copy
  // per run between them cost several times the escape. The store stays inside the room made:
  // each of the n - j bytes left writes at least one.
  while (n - j >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
    const Block b = block_at(p + j);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
    const unsigned mask = b.special | b.control;
    if (!mask) {
      o += 16;
      j += 16;
      continue;
    }
    const auto k = static_cast<std::size_t>(__builtin_ctz(mask));
    o = write_escape(o + k, p[j + k]);
    j += k + 1;
  }
#endif
  for (; j < n; ++j) {
    if (kEscapeExtra[p[j]]) o = write_escape(o, p[j]);
    else *o++ = static_cast<char>(p[j]);
  }
}

// Room at the end of `out` for a string of `size` bytes with its quotes, which are written; answers
// where its text goes, which the caller writes. The room is not filled first: for an answer's
// tens of megabytes that cost as much as writing them.
char* string_room(std::string& out, std::size_t size) {
  const std::size_t at = out.size();
  const std::size_t need = at + size + 2;
  // Room for what follows a large text too, so that the answer around it is not copied again;
  // and at least twice the room when it grows, so that a plan's text of many short strings grows
  // as a string does (it was copied again for every eighth it grew). Made before
  // resize_and_overwrite, which in this library version hands its operation a larger size than
  // asked for when it grows the string itself.
  if (need > out.capacity()) out.reserve(std::max(need + need / 8, 2 * out.capacity()));
  out.resize_and_overwrite(need, [&](char* p, std::size_t) {
    p[at] = '"';
    p[need - 1] = '"';
    return need;
  });
  return out.data() + at + 1;
}

// Texts from this size on are escaped in pieces side by side, each of at least kEscapePiece bytes:
// an import plan's answer is tens of megabytes of JSON lines in a few strings, and the window
// waits for it.
constexpr std::size_t kEscapeInPiecesFrom = std::size_t{4} << 20;
constexpr std::size_t kEscapePiece = std::size_t{1} << 20;

// A long text, both passes done in pieces side by side, each piece written where its escaped
// size puts it. The pieces are cut before an ASCII byte, which no UTF-8 sequence holds, so each
// is checked as UTF-8 on its own; when one is not, the whole text is written the careful way.
void append_long_json_string(std::string& out, std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  const std::size_t pieces = std::clamp<std::size_t>(n / kEscapePiece, 1, usable_cores());
  std::vector<std::size_t> cuts(pieces + 1, n);
  cuts[0] = 0;
  for (std::size_t i = 1; i < pieces; ++i) {
    std::size_t c = std::max(n / pieces * i, cuts[i - 1]);
    while (c < n && p[c] >= 0x80) ++c;
    cuts[i] = c;
  }
  struct Counted {
    std::size_t extra;
    bool utf8;
  };
  const auto counted = in_pieces(pieces, pieces, [&](std::size_t i, std::size_t) {
    const EscapeCount c = count_escapes(p + cuts[i], cuts[i + 1] - cuts[i]);
    return Counted{c.extra, !c.beyond_ascii || is_utf8(s.substr(cuts[i], cuts[i + 1] - cuts[i]))};
  });
  std::size_t extra = 0;
  for (const Counted& c : counted) {
    if (!c.utf8) {
      append_replacing(out, s);
      return;
    }
    extra += c.extra;
  }
  char* o = string_room(out, n + extra);
  std::vector<char*> at(pieces);
  for (std::size_t i = 0; i < pieces; ++i) {
    at[i] = o;
    o += cuts[i + 1] - cuts[i] + counted[i].extra;
  }
  in_pieces(pieces, pieces, [&](std::size_t i, std::size_t) {
    write_escaped(at[i], p + cuts[i], cuts[i + 1] - cuts[i], counted[i].extra);
    return 0;
  });
}

}  // namespace

// Two passes: the first finds the escaped size, the second writes straight into the room made for
// it. An answer holds tens of megabytes of JSON lines, a quote every few bytes, which appended one
// escape at a time cost more than planning them.
void append_json_string(std::string& out, std::string_view s) {
  if (s.size() >= kEscapeInPiecesFrom) {
    append_long_json_string(out, s);
    return;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const EscapeCount c = count_escapes(p, s.size());
  if (c.beyond_ascii && !is_utf8(s)) {
    append_replacing(out, s);
    return;
  }
  write_escaped(string_room(out, s.size() + c.extra), p, s.size(), c.extra);
}

namespace {

template <class J>
void write_value(const J& v, std::string& out) {
  switch (v.type()) {
    case J::value_t::string: append_json_string(out, v.template get_ref<const std::string&>()); return;
    case J::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, it.key());
        out += ':';
        write_value(it.value(), out);
      }
      out += '}';
      return;
    }
    case J::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ',';
        first = false;
        write_value(e, out);
      }
      out += ']';
      return;
    }
    case J::value_t::number_float: append_double(out, v.template get<double>()); return;
    case J::value_t::number_integer: append_integer(out, v.template get<std::int64_t>()); return;
    case J::value_t::number_unsigned: append_integer(out, v.template get<std::uint64_t>()); return;
    case J::value_t::boolean: out += v.template get<bool>() ? "true" : "false"; return;
    case J::value_t::discarded: out += "<discarded>"; return;  // the library's word; a parse failure's value
    case J::value_t::null:
    case J::value_t::binary: out += "null"; return;  // no binary value is ever built here
  }
}

void write_pretty(const Json& v, std::string& out, std::size_t depth) {
  const bool object = v.is_object();
  if ((!object && !v.is_array()) || v.empty()) {
    write_value(v, out);
    return;
  }
  out += object ? "{\n" : "[\n";
  bool first = true;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (!first) out += ",\n";
    first = false;
    out.append(2 * (depth + 1), ' ');
    if (object) {
      append_json_string(out, it.key());
      out += ": ";
    }
    write_pretty(it.value(), out, depth + 1);
  }
  out += '\n';
  out.append(2 * depth, ' ');
  out += object ? '}' : ']';
}

// The shortest round-trip digits of a number (no leading or trailing zeros, "0" for zero) and
// the decimal exponent of the first: d.ddd × 10^exponent.
struct DecimalDigits {
  char digits[32];
  std::size_t count = 0;
  int exponent = 0;
};

// The digits of a finite `d` >= 0 from the library's shortest scientific form.
void shortest_digits(double d, DecimalDigits& out) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  // buf holds "d[.ddd]e±xx"
  const char* e = buf;
  while (e < res.ptr && *e != 'e') ++e;
  out.count = 0;
  for (const char* q = buf; q < e; ++q)
    if (*q != '.') out.digits[out.count++] = *q;
  // to_chars does not end its text with a NUL: read the exponent within the written range only.
  const char* exp_text = e + 1;
  if (exp_text < res.ptr && *exp_text == '+') ++exp_text;
  out.exponent = 0;
  std::from_chars(exp_text, res.ptr, out.exponent);
}

// The digits of a finite `d` >= 0 that is a decimal of at most 15 significant digits (a weight, an
// amount: nearly every non-integer of a result file), or false. The library's shortest form and the
// reading of its text took some 900 instructions a number, this about a third of that.
//
// `d` is scaled by 10^k for k = 0, 1, ... until the whole number m the product rounds to gives
// back `d` exactly when divided by 10^k (m and 10^k are exact doubles, and the division is
// rounded correctly, so m / 10^k is a decimal that reads as `d`). As a double tells every decimal
// of at most 15 significant digits apart from all others of as many (DBL_DIG), m / 10^k is then the
// one such decimal that reads as `d`, and no shorter one does: its digits are the shortest form's.
// Past 15 digits two decimals may read as the same double, and the library's rule picks among them.
bool short_decimal_digits(double d, DecimalDigits& out) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr double kLimit = 1e15;  // m below it has at most 15 digits
  if (d == 0) {
    out.digits[0] = '0';
    out.count = 1;
    out.exponent = 0;
    return true;
  }
  for (int k = 0; k < static_cast<int>(std::size(kPowers)); ++k) {
    // Rounded half up: a product that misses its whole number only moves on to the next power
    // (and past the last, to the library), as the division below tells.
    const double scaled = d * kPowers[k];
    if (scaled >= kLimit) return false;
    const auto m = static_cast<std::uint64_t>(scaled + 0.5);
    if (m == 0 || static_cast<double>(m) / kPowers[k] != d) continue;
    char* end = std::to_chars(out.digits, out.digits + sizeof out.digits, m).ptr;
    out.exponent = static_cast<int>(end - out.digits) - 1 - k;
    while (end[-1] == '0') --end;  // m > 0: its first digit is not a zero
    out.count = static_cast<std::size_t>(end - out.digits);
    return true;
  }
  return false;
}

}  // namespace

void append_double(std::string& out, double d) {
  if (!std::isfinite(d)) {  // never produced by the parser; written as JSON writes them
    out += "null";
    return;
  }
  const bool negative = std::signbit(d);
  DecimalDigits n;
  if (negative) d = -d;
  if (!short_decimal_digits(d, n)) shortest_digits(d, n);
  // The text is laid out in a buffer and appended once: it is at most a sign, 17 digits, a point,
  // 5 zeros after it or 15 before it, and an exponent.
  const char* const digits = n.digits;
  const std::size_t nd = n.count;
  const int exponent = n.exponent;
  char text[48];
  char* at = text;
  if (negative) *at++ = '-';
  auto put = [&at](const char* from, std::size_t count) { at = std::copy(from, from + count, at); };
  if (exponent < -5 || exponent > 15) {
    *at++ = digits[0];
    if (nd > 1) {
      *at++ = '.';
      put(digits + 1, nd - 1);
    }
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    at = std::to_chars(at, text + sizeof text, std::abs(exponent)).ptr;
  } else if (exponent < 0) {
    *at++ = '0';
    *at++ = '.';
    at = std::fill_n(at, -exponent - 1, '0');
    put(digits, nd);
  } else if (const auto int_len = static_cast<std::size_t>(exponent) + 1; nd <= int_len) {
    put(digits, nd);
    at = std::fill_n(at, int_len - nd, '0');
    *at++ = '.';
    *at++ = '0';
  } else {
    put(digits, int_len);
    *at++ = '.';
    put(digits + int_len, nd - int_len);
  }
  out.append(text, at);
}

std::string json_quoted(std::string_view s) {
  std::string out;
  append_json_string(out, s);
  return out;
}

void append_json(std::string& out, const Json& value) { write_value(value, out); }
void append_json(std::string& out, const nlohmann::json& value) { write_value(value, out); }

std::string write_json(const Json& value) {
  std::string out;
  write_value(value, out);
  return out;
}

std::string write_json(const nlohmann::json& value) {
  std::string out;
  write_value(value, out);
  return out;
}

std::string write_json_pretty(const Json& value) {
  std::string out;
  write_pretty(value, out, 0);
  return out;
}

}  // namespace velmorada::wire
