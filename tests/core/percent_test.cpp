// The one percent-decoder, which the interface files' paths and the connect flow's query strings share.
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "wire/percent.hpp"

using velmorada::wire::append_percent_escape;
using velmorada::wire::percent_decode;
using namespace std::string_literals;

TEST(Percent, DecodesEscapesOfEitherCaseAndLeavesEverythingElse) {
  const std::pair<std::string, std::string> kCases[] = {
      {"a%2Fb%2f%41", "a/b/A"},
      {"100%", "100%"},         // a "%" at the end
      {"%4", "%4"},             // one digit only
      {"%g1", "%g1"},           // not a hex digit
      {"%%41", "%A"},           // the first "%" has no digits, the second has
      {"a+b%2B", "a+b+"},       // "+" is a form's business, not the decoder's
      {"%C3%A9", "\xC3\xA9"},   // bytes, not characters
      {"%FF%00x", "\xFF\0x"s},  // any byte, NUL included: callers check what they accept
  };
  for (const auto& [in, out] : kCases) EXPECT_EQ(percent_decode(in), out) << in;
}

TEST(Percent, EscapesInUpperCaseAndDecodesBack) {
  std::string out;
  for (int b = 0; b < 256; ++b) append_percent_escape(out, static_cast<unsigned char>(b));
  EXPECT_EQ(out.substr(0, 6), "%00%01");
  EXPECT_EQ(out.substr(out.size() - 6), "%FE%FF");
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(percent_decode(out), all);
}
