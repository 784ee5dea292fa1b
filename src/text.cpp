/*
 * Trims and changes the case of UTF-8 text by Unicode rules, with shortcuts for plain ASCII. Both
 * trims find the first kept byte, then scan back no further than that point, so text that is all
 * white space comes out empty.
 */
#include "text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace velmorada::text {
namespace {

// Byte offset after leading white space / before trailing white space.
std::size_t first_non_space(std::string_view s) {
  int32_t i = 0;
  // ICU's macros index with int32_t, so the length must fit in one.
  const auto n = static_cast<int32_t>(s.size());
  while (i < n) {
    // U8_NEXT moves i past the character, so its start is saved for the return value.
    int32_t start = i;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, n, c);
    // A negative value means malformed UTF-8; it counts as content and stops the trimming, so
    // broken bytes are kept.
    if (c < 0 || !u_isUWhiteSpace(c)) return start;
  }
  return s.size();
}

std::size_t end_non_space(std::string_view s, std::size_t floor_at) {
  auto i = static_cast<int32_t>(s.size());
  const auto floor = static_cast<int32_t>(floor_at);
  while (i > floor) {
    int32_t end = i;
    UChar32 c;
    U8_PREV(reinterpret_cast<const uint8_t*>(s.data()), floor, i, c);
    if (c < 0 || !u_isUWhiteSpace(c)) return end;
  }
  return floor_at;
}

}  // namespace

std::string trim(std::string_view s) {
  // For two spaces, "é" and a space (five bytes), b is 2 and e is 4, keeping the two bytes of "é".
  std::size_t b = first_non_space(s);
  std::size_t e = end_non_space(s, b);
  return std::string(s.substr(b, e - b));
}

// The result points into the caller's bytes and is valid only as long as they are.
std::string_view trim_view(std::string_view s) {
  // Most cells begin and end with a visible ASCII character: nothing to remove.
  auto visible = [](char c) { return c > 0x20 && c < 0x7f; };
  if (s.empty() || (visible(s.front()) && visible(s.back()))) return s;
  std::size_t b = first_non_space(s);
  std::size_t e = end_non_space(s, b);
  return s.substr(b, e - b);
}

std::string trim_start(std::string_view s) { return std::string(s.substr(first_non_space(s))); }

std::string to_lower(std::string_view s) {
  bool ascii = true;
  for (unsigned char c : s) ascii = ascii && c < 0x80;
  if (ascii) {
    std::string out(s);
    for (auto& c : out) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
  }
  std::string out;
  // The root locale keeps the result independent of the user's language, such as Turkish rules for
  // "I". Malformed bytes become replacement characters on this path.
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size()))).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

std::string to_upper(std::string_view s) {
  bool ascii = true;
  for (unsigned char c : s) ascii = ascii && c < 0x80;
  if (ascii) {
    std::string out(s);
    for (auto& c : out) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
  }
  std::string out;
  // Full case mapping can change the length: "ß" becomes "SS".
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size()))).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

// Folds only A–Z, so "É" and "é" differ; other bytes must match exactly, which is why unequal
// lengths can be refused at once.
bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace velmorada::text
