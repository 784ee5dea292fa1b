// The answer writer gives exactly the library's compact text, fast path or not.
#include <limits>
#include <utility>

#include <gtest/gtest.h>

#include "wire/json_write.hpp"

using namespace velmorada;
using namespace velmorada::wire;

TEST(JsonWrite, MatchesTheLibraryTextForEveryKindOfValue) {
  std::string long_plain(100000, 'a');
  std::string long_mixed = long_plain + "\"quote\\ \n\t\x01 caf\xC3\xA9 \xE2\x80\x94 " + long_plain + "\xFF bad";
  Json cases = Json::array({
      nullptr,
      true,
      0,
      -5,
      18446744073709551615ull,
      1.5,
      0.1,
      1e300,
      "",
      "plain",
      long_plain,
      long_mixed,
      "\xC3",
      "x\xC3",
      "\xE2\x80",
      "\xC3"
      "A",
      "\xE2\x80x\xF0\x9F\x98\x80",
      "\xED\xA0\x80",
      "\xC0\xAF",
      "\xF4\x90\x80\x80",
      "\x7F\x08\x0C\x1F",
      "\xF0\x9F\x98",
      Json::object(),
      Json::array(),
      Json::parse(R"({"z":1,"a":[1,"two",{"k":null}],"m":{"n":"\u0000\u001f"}})"),
  });
  for (const auto& c : cases)
    EXPECT_EQ(write_json(c), c.dump(-1, ' ', false, Json::error_handler_t::replace)) << c.dump().substr(0, 80);
  Json nested = {{"lines", long_mixed}, {"k\"ey", {long_plain, long_mixed}}};
  EXPECT_EQ(write_json(nested), nested.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The string writer skips plain ASCII a word at a time: a byte that needs a look is found at
// every position within a word, and the text around it is kept.
TEST(JsonWrite, StringWriterFindsEverySpecialByteWhereverItFallsInAWord) {
  const char* specials[] = {"\"",  "\\", "\n", "\x01", "\x1F", "\x7F", "\xC3\xA9", "\xE2\x80\x94", "\xF0\x9F\x98\x80",
                            "\xFF"};
  for (const char* special : specials) {
    for (std::size_t at = 0; at <= 17; ++at) {
      std::string text = std::string(at, 'a') + special + std::string(20, ' ');
      std::string out = "x";
      append_json_string(out, text);
      EXPECT_EQ(out, "x" + Json(text).dump(-1, ' ', false, Json::error_handler_t::replace)) << at << " " << special;
    }
  }
}

// Non-integers in answers take their shortest round-trip digits, laid out by the decimal exponent:
// plain within -5..15, otherwise with an unpadded exponent (the library would write "1e-07").
TEST(JsonWrite, WritesDoublesInTheirShortestForm) {
  const std::pair<double, const char*> kCases[] = {
      {1e-7, "1e-7"},
      {-2.5e-7, "-2.5e-7"},
      {0.00001, "0.00001"},
      {0.000012, "0.000012"},
      {1e-6, "1e-6"},
      {0.25, "0.25"},
      {3.0, "3.0"},
      {-0.0, "-0.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.25e17, "1.25e+17"},
      {123456.789, "123456.789"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e300, "1e+300"},
      {5e-324, "5e-324"},
  };
  for (const auto& [d, text] : kCases) {
    EXPECT_EQ(write_json(Json(d)), text) << text;
    EXPECT_EQ(write_json(Json::array({d})), std::string("[") + text + "]") << text;
  }
  EXPECT_EQ(write_json(Json(std::numeric_limits<double>::infinity())), "null");
}
