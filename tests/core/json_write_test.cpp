// The one JSON writer: the library's compact text for everything but non-integer numbers, fast
// path or not; its number, string and integer rules; and the pretty form of files.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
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

// Texts dense with bytes to escape, of every length across a few blocks of sixteen: runs of them
// side by side, one every few bytes as in JSON lines, and one as the last byte, where the room the
// writer made for the text ends.
TEST(JsonWrite, StringWriterEscapesDenseTextToItsLastByte) {
  const std::string specials[] = {"\"", "\\", "\n", std::string(1, '\0'), "\x1F", "\t"};
  for (std::size_t every : {1, 2, 3, 5, 16, 17}) {
    for (std::size_t length = 0; length <= 50; ++length) {
      std::string text;
      for (std::size_t i = 0; i < length; ++i)
        text += (i + 1) % every == 0 ? specials[(i / every) % std::size(specials)] : std::string(1, 'a');
      std::string out = "x";
      append_json_string(out, text);
      EXPECT_EQ(out, "x" + Json(text).dump()) << "every " << every << ", length " << length;
    }
  }
}

// Texts of several megabytes are escaped in pieces side by side, cut where no UTF-8 sequence is
// cut: JSON lines with characters of every length, texts dense with escapes up to the end of each
// piece, one of nothing but two-byte characters (no ASCII byte to cut before), and one invalid byte
// in a text that is otherwise fine, which is then written the careful way throughout.
TEST(JsonWrite, LongTextsWriteAsShortOnesDo) {
  std::string lines;
  for (int i = 0; lines.size() < (std::size_t{9} << 20); ++i)
    lines += "{\"input\":{\"title\":\"caf\xC3\xA9 \xE2\x80\x94 " + std::to_string(i) +
             " \xF0\x9F\x98\x80\",\"tags\":[\"a\\\\b\",\"\x01\"]}}\n";
  std::string dense;
  const std::string specials[] = {"\"", "\\", "\n", std::string(1, '\0'), "\x1F", "\xC3\xA9"};
  for (std::size_t i = 0; dense.size() < (std::size_t{5} << 20); ++i) dense += specials[i % std::size(specials)];
  std::string bad = lines;
  bad[bad.size() - 100] = '\xFF';
  std::string wide;
  while (wide.size() < (std::size_t{5} << 20)) wide += "\xC3\xA9";
  for (const std::string* text : {&lines, &dense, &bad, &wide}) {
    std::string out = "x";
    append_json_string(out, *text);
    EXPECT_TRUE(out == "x" + Json(*text).dump(-1, ' ', false, Json::error_handler_t::replace))
        << text->size() << " bytes, starting " << text->substr(0, 40);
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

// Decimals of up to 15 significant digits take their digits without the library's shortest form;
// these are the edges of that: the last scale it tries (10^22), the last digit count (15), products
// that land beside a whole number (2.675 * 100), trailing zeros, and what goes on to the library.
TEST(JsonWrite, ShortDecimalsTakeTheShortestDigits) {
  const std::pair<double, const char*> kCases[] = {
      {1.234, "1.234"},
      {2.675, "2.675"},
      {1.005, "1.005"},
      {0.3, "0.3"},
      {4.0, "4.0"},
      {1500.0, "1500.0"},
      {-1.25, "-1.25"},
      {0.001, "0.001"},
      {123456789012345.0, "123456789012345.0"},
      {999999999999999.0, "999999999999999.0"},
      {0.123456789012345, "0.123456789012345"},
      {999999999999999.9, "999999999999999.9"},
      {0.1234567890123456, "0.1234567890123456"},
      {4.35, "4.35"},
      {1e-22, "1e-22"},
      {1.5e-22, "1.5e-22"},
      {1e-23, "1e-23"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {1e14 + 0.5, "100000000000000.5"},
  };
  for (const auto& [d, text] : kCases) {
    std::string out = "x";
    append_double(out, d);
    EXPECT_EQ(out, std::string("x") + text);
  }
}

// Whatever path a number takes, its text reads back as the same double and has the digits of the
// library's shortest scientific form: over decimals of every length and scale, and over doubles of
// any bits.
TEST(JsonWrite, EveryDoubleTakesTheLibrarysShortestDigits) {
  auto digits_of = [](std::string_view text) {
    std::string digits;
    for (char c : text.substr(0, text.find('e')))
      if (c >= '0' && c <= '9') digits += c;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return digits;
  };
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200000; ++i) {
    double d;
    if (i % 4 == 3) {
      const std::uint64_t bits = rng();
      std::memcpy(&d, &bits, sizeof d);
      if (!std::isfinite(d)) continue;
    } else {
      std::uint64_t below = 1;  // 10^1 .. 10^17: decimals of 1 to 17 digits
      for (auto n = 1 + rng() % 17; n > 0; --n) below *= 10;
      const std::uint64_t m = rng() % below;
      d = static_cast<double>(m) / std::pow(10.0, static_cast<double>(rng() % 25));
    }
    std::string out;
    append_double(out, d);
    double back = 0;
    const auto read = std::from_chars(out.data(), out.data() + out.size(), back);
    ASSERT_TRUE(read.ec == std::errc{} && read.ptr == out.data() + out.size() && back == d) << out;
    char shortest[64];
    const char* end =
        std::to_chars(shortest, shortest + sizeof shortest, std::fabs(d), std::chars_format::scientific).ptr;
    ASSERT_EQ(digits_of(out), digits_of(std::string_view(shortest, end - shortest))) << out;
  }
}

// Numbers where the library and the one writer part ways, and the edges of the number rule: an
// answer, a plugin's answer, an upload line and a settings file all write these texts.
TEST(JsonWrite, NumbersTheLibraryWritesOtherwise) {
  struct Case {
    Json value;
    const char* ours;
    const char* library;
  };
  const Case kCases[] = {
      {1e-7, "1e-7", "1e-07"},
      {0.00001, "0.00001", "1e-05"},
      {1e15, "1000000000000000.0", "1e+15"},
      {1e21, "1e+21", "1e+21"},
      {0.1, "0.1", "0.1"},
      {-0.0, "-0.0", "-0.0"},
      {0.0, "0.0", "0.0"},
      {100.0, "100.0", "100.0"},
      {9007199254740993ull, "9007199254740993", "9007199254740993"},  // beyond a double's integers
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808", "-9223372036854775808"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615", "18446744073709551615"},
      {Json::parse("18446744073709551616"), "1.8446744073709552e+19", "1.8446744073709552e+19"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(write_json(c.value), c.ours) << c.library;
    EXPECT_EQ(c.value.dump(), c.library) << c.ours;
    // The sorted kind of value takes the same writer.
    EXPECT_EQ(write_json(nlohmann::json::parse(c.value.dump())), c.ours) << c.library;
  }
}

TEST(JsonWrite, SortedValuesKeepTheirKeyOrder) {
  auto sorted = nlohmann::json::parse(R"({"z":1.5e-7,"a":{"y":[true,null],"b":"x"}})");
  EXPECT_EQ(write_json(sorted), R"({"a":{"b":"x","y":[true,null]},"z":1.5e-7})");
  std::string line = "k=";
  append_json(line, sorted["a"]);
  EXPECT_EQ(line, R"(k={"b":"x","y":[true,null]})");
  // An ordered value keeps its members where they were put.
  EXPECT_EQ(write_json(Json::parse(R"({"z":1,"a":2})")), R"({"z":1,"a":2})");
}

// The JSON string contract: only the quote, the backslash and the characters below U+0020 are
// escaped; DEL, U+2028/U+2029 and every other character stay as they are; ill-formed UTF-8
// becomes U+FFFD once for each maximal ill-formed piece.
TEST(JsonWrite, StringsEscapeOnlyWhatJsonRequires) {
  const std::pair<std::string, std::string> kCases[] = {
      {"", R"("")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\x01\x1F", R"("\u0001\u001f")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\"\\/", R"("\"\\/")"},
      {"\x7F", "\"\x7F\""},
      {"a\u2028b\u2029", "\"a\u2028b\u2029\""},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
      {"\xFF", "\"\xEF\xBF\xBD\""},
      {"\xE2\x80", "\"\xEF\xBF\xBD\""},                              // a cut sequence is one piece
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a UTF-16 surrogate is three
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // an overlong form is two
  };
  for (const auto& [text, json] : kCases) {
    EXPECT_EQ(json_quoted(text), json) << json;
    EXPECT_EQ(write_json(Json(text)), json) << json;
  }
}

// Settings files: the library's two-blank layout, with the one number rule.
TEST(JsonWrite, PrettyFormForFiles) {
  Json v = Json::parse(R"({"theme":"dark","empty":{},"none":[],"list":[1,{"a":null}],"zoom":1e-7})");
  EXPECT_EQ(write_json_pretty(v),
            "{\n  \"theme\": \"dark\",\n  \"empty\": {},\n  \"none\": [],\n  \"list\": [\n    1,\n    {\n      \"a\": "
            "null\n    }\n  ],\n  \"zoom\": 1e-7\n}");
  v.erase("zoom");
  EXPECT_EQ(write_json_pretty(v), v.dump(2));
  for (const Json& scalar : {Json(), Json(true), Json("x"), Json(3), Json::object(), Json::array()})
    EXPECT_EQ(write_json_pretty(scalar), scalar.dump(2));
}

TEST(JsonWrite, IntegersInPlainDecimal) {
  std::string out;
  append_integer(out, 0);
  out += ' ';
  append_integer(out, -1);
  out += ' ';
  append_integer(out, std::numeric_limits<std::int64_t>::min());
  out += ' ';
  append_integer(out, std::numeric_limits<std::uint64_t>::max());
  out += ' ';
  append_integer(out, std::uint16_t{65535});
  EXPECT_EQ(out, "0 -1 -9223372036854775808 18446744073709551615 65535");
}
