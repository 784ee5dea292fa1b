// The one UTF-8 rule: the validator, its message, the sequence length and the lossy decode agree on
// every kind of sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/utf8.hpp"

using namespace velmorada;

namespace {
// U+FFFD, the replacement character, written as its three UTF-8 bytes.
constexpr const char* kFffd = "\xEF\xBF\xBD";
}

TEST(Utf8, OneRuleForTheCheckTheMessageTheLengthAndTheLossyDecode) {
  struct Case {
    std::string bytes;
    const char* error;         // nullptr: valid
    // Zero when the text does not open with a complete valid sequence. A fault further on does not
    // matter: the row with its fault at index 17 still has 1, the length of its leading "0".
    std::size_t first_length;  // utf8_sequence_length of the whole text
    // Each byte of a broken sequence gets its own replacement character, so the truncated E2 82
    // becomes two of them, not one.
    std::string lossy;
  };
  // A sequence cut off by the end of the text is "incomplete"; one interrupted by a wrong byte is
  // "invalid" with the number of bytes before it, as in F0 9F 98 followed by x, which gives 3.
  // Indexes count bytes: 15 letters, 2 bytes of é and 20 letters put the fault at 37. Some
  // literals are split in two because a hex escape takes every hex digit after it, so "\x80a"
  // would be read as a single escape.
  const std::vector<Case> cases = {
      {"a", nullptr, 1, "a"},
      {"\xC3\xA9", nullptr, 2, "\xC3\xA9"},
      {"\xE2\x82\xAC", nullptr, 3, "\xE2\x82\xAC"},
      {"\xF0\x9F\x98\x80", nullptr, 4, "\xF0\x9F\x98\x80"},  // four bytes
      {"\xF4\x8F\xBF\xBF", nullptr, 4, "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the last one
      {"\xED\x9F\xBF", nullptr, 3, "\xED\x9F\xBF"},          // U+D7FF, just below the surrogates
      {"\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0", 0, std::string(kFffd) + kFffd},  // overlong
      {"\xE0\x80\xAF", "invalid utf-8 sequence of 1 bytes from index 0", 0, std::string(kFffd) + kFffd + kFffd},
      {"\xF0\x80\x80\xAF", "invalid utf-8 sequence of 1 bytes from index 0", 0,
       std::string(kFffd) + kFffd + kFffd + kFffd},
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0", 0,
       std::string(kFffd) + kFffd + kFffd},  // surrogate
      {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0", 0,
       std::string(kFffd) + kFffd + kFffd + kFffd},                                                // past U+10FFFF
      {"\xE2\x82", "incomplete utf-8 byte sequence from index 0", 0, std::string(kFffd) + kFffd},  // truncated
      {"\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 0", 0, std::string(kFffd) + kFffd + kFffd},
      {"\xF0\x9F\x98x", "invalid utf-8 sequence of 3 bytes from index 0", 0, std::string(kFffd) + kFffd + kFffd + "x"},
      {"\x80", "invalid utf-8 sequence of 1 bytes from index 0", 0, kFffd},
      {"\xFF", "invalid utf-8 sequence of 1 bytes from index 0", 0, kFffd},
      {"0123456789abcdefg\xC3", "incomplete utf-8 byte sequence from index 17", 1,
       "0123456789abcdefg" + std::string(kFffd)},
      // Faults and sequences on and across the edges of the runs the check skips whole.
      {std::string(15, 'a') + "\xC3\xA9" + std::string(20, 'b') + "\xFF" + "cc",
       "invalid utf-8 sequence of 1 bytes from index 37", 1,
       std::string(15, 'a') + "\xC3\xA9" + std::string(20, 'b') + kFffd + "cc"},
      {std::string(31, 'a') + "\xE2\x82\xAC" + std::string(9, 'b'), nullptr, 1,
       std::string(31, 'a') + "\xE2\x82\xAC" + std::string(9, 'b')},
      {std::string(40, 'a') + "\xE2\x82", "incomplete utf-8 byte sequence from index 40", 1,
       std::string(40, 'a') + kFffd + kFffd},
      {"\xC3\xA9" + std::string(16, 'a') +
           "\x80"
           "a",
       "invalid utf-8 sequence of 1 bytes from index 18", 2, "\xC3\xA9" + std::string(16, 'a') + kFffd + "a"},
  };
  for (const auto& c : cases) {
    auto e = wire::utf8_error(c.bytes);
    // A missing error is turned into the word "valid" on both sides, so one comparison covers good
    // and bad rows and a failure prints readable text.
    EXPECT_EQ(e.value_or("valid"), c.error ? c.error : "valid") << c.bytes;
    EXPECT_EQ(wire::is_utf8(c.bytes), c.error == nullptr) << c.bytes;
    EXPECT_EQ(wire::utf8_sequence_length(c.bytes), c.first_length) << c.bytes;
    EXPECT_EQ(wire::utf8_lossy(c.bytes), c.lossy) << c.bytes;
  }
  // Empty text gives zero as well, although it holds no fault, so a zero alone does not mean bad
  // bytes.
  EXPECT_EQ(wire::utf8_sequence_length(""), 0u);
}

TEST(Utf8, PrefixCountsCodePointsNotBytes) {
  // Two code points are three bytes here, because é takes two. A count taken in bytes would cut é
  // in half.
  EXPECT_EQ(wire::utf8_prefix("h\xC3\xA9llo", 2), "h\xC3\xA9");
  EXPECT_EQ(wire::utf8_prefix("\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 1), "\xF0\x9F\x98\x80");
  // A count past the end returns the whole text.
  EXPECT_EQ(wire::utf8_prefix("ab", 5), "ab");
  EXPECT_EQ(wire::utf8_prefix("\xFF\xFEz", 2), "\xFF\xFE");  // a stray byte counts as one
}
