// Unescaping strings: the text is written in place into room bounded by the rest of the line, and
// one parser reads line after line, so each string must come out whole whatever stood before it.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/json_tree.hpp"
#include "wire/json_parser.hpp"

using velmorada::wire::Arena;
using velmorada::wire::JsonParser;

namespace {

// The strings of `line` as one reused parser reads them, or "<refused>".
std::vector<std::string> strings_of(JsonParser& parser, const std::string& line) {
  Arena arena;
  auto v = parser.parse(line, arena);
  if (!v) return {"<refused>"};
  std::vector<std::string> out;
  for (const auto& e : (*v)->array()) out.emplace_back(e.string());
  return out;
}

using velmorada::testing::as_nlohmann;

}  // namespace

TEST(JsonStrings, EscapedTextComesOutWholeAtAnyPlaceInTheLine) {
  const std::string long_plain(3 << 20, 'x');  // longer than the room a parser keeps between lines
  struct Case {
    std::string line;
    std::vector<std::string> strings;
  } cases[] = {
      // An escape as the last thing before the closing quote, and the line: no room to spare.
      {R"(["\u00e9"])", {"\xC3\xA9"}},
      {R"(["\ud83d\ude00"])", {"\xF0\x9F\x98\x80"}},
      {R"(["\\\"\/\b\f\n\r\t"])", {"\\\"/\b\f\n\r\t"}},
      // Plain runs of every length around escapes, so the vector and byte paths both end at one.
      {R"(["a\nb", "0123456789abcdef0123\"x", "\u0041BCDEFGHIJKLMNOPQRSTUVWXYZ\u0041", ""])",
       {"a\nb", "0123456789abcdef0123\"x", "ABCDEFGHIJKLMNOPQRSTUVWXYZA", ""}},
      // A long escaped string, then short ones: nothing of the long one shows through.
      {"[\"" + long_plain + "\\n\", \"\\ty\"]", {long_plain + "\n", "\ty"}},
      {R"(["\tz", "q\")", {"<refused>"}},  // the line ends inside the second string
      {R"(["\u00e9\x"])", {"<refused>"}},
      {R"(["short"])", {"short"}},
  };
  JsonParser parser;
  for (const auto& c : cases) EXPECT_EQ(strings_of(parser, c.line), c.strings) << c.line.substr(0, 60);
}

TEST(JsonStrings, FaultsInsideEscapedTextNameTheirColumn) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {R"("a\q")", "invalid escape at line 1 column 4"},
      {R"("a\u12x4")", "invalid escape at line 1 column 7"},
      {R"("a\ud800\u0041")", "lone leading surrogate in hex escape at line 1 column 15"},
      {"\"a\\n\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 5"},
      {R"("a\n)", "EOF while parsing a string at line 1 column 5"},
  };
  JsonParser parser;
  for (const auto& c : cases) {
    Arena arena;
    auto v = parser.parse(c.line, arena);
    ASSERT_FALSE(v.has_value()) << c.line;
    EXPECT_EQ(v.error().text, c.error) << c.line;
  }
}

// A member of the inner object that is a list of lists of strings is read as that table in the
// outline's own pass: the same rows string_table gives for its text, while every member keeps its
// text; any other value (one that turns out otherwise part way included) gets no table, and a fault
// anywhere is refused with the error the outline gives without tables.
TEST(JsonOutline, InnerTablesReadInTheSamePass) {
  struct Case {
    std::string args;          // the inner object's text
    std::vector<bool> tables;  // which of its members are read as tables
  };
  const Case cases[] = {
      {R"({"rows":[["a","b\"c"],[],["\u00e9 \ud83d\ude00"]],"headers":["a","b"]})", {true, false}},
      {R"({ "rows" : [ [ "a" , "b" ] , [ "c" ] ] , "n" : [] })", {true, true}},
      {R"({"late":[["a","b"],["c\\d",1]],"obj":[["a"],{"b":[["c"]]}],"deep":[[["a"]]],"rows":[["x"]]})",
       {false, false, false, true}},
      {R"({"s":"[[\"a\"]]","o":{"rows":[["a"]]},"l":[{"rows":[["a"]]}],"n":5})", {false, false, false, false}},
  };
  for (const auto& c : cases) {
    const std::string text = R"({"top":[["t"]],"args":)" + c.args + "}";
    Arena arena, cells;
    JsonParser parser;
    auto with = parser.outline(text, arena, "args", &cells);
    auto without = parser.outline(text, arena, "args");
    ASSERT_TRUE(with && without) << text;
    EXPECT_EQ(with->members.front().table, nullptr) << "only the inner object's members are tables";
    ASSERT_EQ(with->inner.size(), c.tables.size()) << text;
    ASSERT_EQ(without->inner.size(), c.tables.size()) << text;
    for (std::size_t i = 0; i < c.tables.size(); ++i) {
      const auto& m = with->inner[i];
      SCOPED_TRACE(std::string(m.key));
      EXPECT_EQ(m.key, without->inner[i].key);
      EXPECT_EQ(m.value, without->inner[i].value);
      EXPECT_EQ(without->inner[i].table, nullptr);
      ASSERT_EQ(m.table != nullptr, c.tables[i]);
      if (!m.table) continue;
      Arena own;
      velmorada::wire::StringTable want;
      ASSERT_TRUE(parser.string_table(m.value, own, want));
      EXPECT_EQ(*m.table, want);
    }
  }
  for (std::string bad : {R"({"args":{"rows":[["a"],["b\q"]]}})", R"({"args":{"rows":[["a"],["b"],]}})",
                          R"({"args":{"rows":[["a"],["b)"
                          "\x01"
                          R"("]]}})",
                          R"({"args":{"rows":[["a"],["b"]})", R"({"args":{"rows":[["a"],[1.]]}})"}) {
    Arena arena, cells;
    JsonParser parser;
    auto with = parser.outline(bad, arena, "args", &cells);
    auto without = parser.outline(bad, arena, "args");
    ASSERT_FALSE(with) << bad;
    ASSERT_FALSE(without) << bad;
    EXPECT_EQ(with.error(), without.error()) << bad;
  }
}

// Strings kept as written: the text is checked as parse() checks it (the same faults at the same
// column, whatever the member), and each string value's unescaped() text is the one parse() gives;
// only a text with escapes is marked.
TEST(JsonAsWritten, RefusesAsParseDoesAndUnescapesToTheSameTexts) {
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  const std::string texts[] = {
      R"({"k":"plain","s":"a\"b\u00e9\ud83d\ude00\n","x":"\\"})",
      R"({"x":{"k":"inner","s":["\u0041"]},"k":"\u0074op","s":""})",
      R"({"k\u0020":"a key unescaped","k":"x","n":[1,-0,2.5e3,true,null]})",
      R"({"k":"a","k":"\/"})",
      R"(["k","\n",{"k":"\/"}])",
      R"({"x":"\q","k":"a"})",
      R"({"x":"\udc00","k":"a"})",
      R"({"x":"\ud800x","k":"a"})",
      R"({"x":"\u12","k":"a"})",
      "{\"x\":\"a\\n\x01\",\"k\":\"a\"}",
      R"({"x":1e999,"k":"a"})",
      R"({"x":01,"k":"a"})",
      R"({"x":[1,],"k":"a"})",
      "{\"x\":" + deep + ",\"k\":\"a\"}",
      R"({"k":"a"} x)",
      R"({"k":"a\)",
  };
  // Every key and string value of `v` in order, each value through `text_of`.
  auto strings = [](const velmorada::wire::JValue& v, auto&& text_of, bool keys) {
    std::vector<std::string> out;
    auto walk = [&](auto&& self, const velmorada::wire::JValue& e) -> void {
      if (e.is_string()) out.emplace_back(text_of(e));
      if (e.is_array())
        for (const auto& i : e.array()) self(self, i);
      if (e.is_object())
        for (const auto& m : e.object()) {
          if (keys) out.emplace_back(m.key);
          self(self, m.value);
        }
    };
    walk(walk, v);
    return out;
  };
  JsonParser parser;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    Arena whole_arena, written_arena;
    auto whole = parser.parse(text, whole_arena);
    std::optional<std::string> whole_error;
    std::vector<std::string> expected;
    if (whole)
      expected = strings(
          **whole, [](const auto& e) { return e.string(); }, true);
    else whole_error = whole.error().text;
    auto written = parser.parse_as_written(text, written_arena);
    ASSERT_EQ(written.has_value(), !whole_error);
    if (!written) {
      EXPECT_EQ(written.error().text, *whole_error);
      continue;
    }
    EXPECT_EQ(strings(
                  **written, [&](const auto& e) { return parser.unescaped(e, written_arena); }, true),
              expected);
    auto marks = strings(
        **written,
        [](const auto& e) {
          return e.string().find('\\') == std::string_view::npos ? std::string_view(e.escaped ? "wrong" : "")
                                                                 : std::string_view(e.escaped ? "" : "unmarked");
        },
        false);
    for (const std::string& mark : marks) EXPECT_EQ(mark, "");
  }
}

// The string scan reads sixteen bytes at a time and, near the end of the text, the text's last
// sixteen at once (those before the scan's place left out), or single bytes in a text shorter than
// that: a quote, a backslash or a control byte must end a plain run wherever it stands in a block,
// and a run must stop at the text's end, for every way of reading a line. Each text is judged
// against nlohmann's reader; a refused control byte is named at its own column, and a string the
// text ends inside is refused at the end.
TEST(JsonStrings, SpecialBytesAtEveryPlaceInABlock) {
  const std::string specials[] = {
      R"(\")",   R"(\\)",     R"(\n)", R"(\/)", R"(\u00e9)", R"(\ud83d\ude00)",  "\"",
      "\x01",    "\x1F",      "\t",    "\x7F",  "\xC3\xA9",  "\xF0\x9F\x98\x80", R"(\q)",
      R"(\u12)", R"(\ud800)", " ",
  };
  // Around the string: in a list, alone, and alone without its closing quote.
  const std::pair<std::string, std::string> wrappings[] = {{"[\"", "\"]"}, {"\"", "\""}, {"\"", ""}};
  JsonParser parser;
  for (const auto& [open, close] : wrappings)
    for (std::size_t before = 0; before <= 70; ++before)
      for (std::size_t after : {0, 1, 7, 14, 15, 16, 17, 31, 32, 33, 64})
        for (const std::string& special : specials) {
          const std::string text = open + std::string(before, 'a') + special + std::string(after, 'b') + close;
          SCOPED_TRACE(::testing::Message() << open << " " << before << " plain bytes, then "
                                            << ::testing::PrintToString(special) << ", then " << after << " " << close);
          const auto theirs = nlohmann::json::parse(text, nullptr, false);
          Arena arena;
          auto ours = parser.parse(text, arena);
          ASSERT_EQ(ours.has_value(), !theirs.is_discarded());
          std::vector<std::string_view> strings;
          EXPECT_EQ(parser.string_values(text, arena, strings), ours.has_value());
          auto written = parser.parse_as_written(text, arena);
          ASSERT_EQ(written.has_value(), ours.has_value());
          auto outline = parser.outline(text, arena);
          EXPECT_EQ(outline.has_value(), ours.has_value());
          if (!ours) {
            EXPECT_EQ(written.error().text, ours.error().text);
            if (static_cast<unsigned char>(special[0]) < 0x20) {
              EXPECT_EQ(ours.error().text,
                        "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                            std::to_string(open.size() + before + 1));
            } else if (close.empty() && !nlohmann::json::parse(text + "\"", nullptr, false).is_discarded()) {
              EXPECT_EQ(ours.error().text,
                        "EOF while parsing a string at line 1 column " + std::to_string(text.size() + 1));
            }
            continue;
          }
          std::vector<std::string> values;
          if (theirs.is_string()) values.push_back(theirs.get<std::string>());
          else
            for (const auto& e : theirs) values.push_back(e.get<std::string>());
          const std::span<const velmorada::wire::JValue> ours_values =
              (*ours)->is_string() ? std::span(*ours, 1) : (*ours)->array();
          const std::span<const velmorada::wire::JValue> written_values =
              (*written)->is_string() ? std::span(*written, 1) : (*written)->array();
          ASSERT_EQ(ours_values.size(), values.size());
          ASSERT_EQ(strings.size(), values.size());
          for (std::size_t n = 0; n < values.size(); ++n) {
            EXPECT_EQ(ours_values[n].string(), values[n]);
            EXPECT_EQ(parser.unescaped(written_values[n], arena), values[n]);
            EXPECT_EQ(strings[n], values[n]);
          }
        }
}

// Numbers: integers of up to 19 digits and decimals of up to 15 digits without an exponent are
// read without the general path, so every length around those limits, each sign and a fraction of
// every length must read as the general path reads them: the same kind, and for a float the very
// double std::from_chars gives (its sign included).
TEST(JsonNumbers, ReadAsTheGeneralPathReadsThem) {
  using Kind = velmorada::wire::JValue::Kind;
  std::mt19937_64 rng(7);
  auto digits = [&](std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += static_cast<char>('0' + (i == 0 && n > 1 ? 1 + rng() % 9 : rng() % 10));
    return out;
  };
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "0.0",
                                    "-0.0",
                                    "-0.000",
                                    "9007199254740993",
                                    "0.1",
                                    "0.30000000000000004",
                                    "999999999999999.9",
                                    "99999999999999.99",
                                    "9223372036854775807",
                                    "-9223372036854775808",
                                    "-9223372036854775809",
                                    "18446744073709551615",
                                    "18446744073709551616",
                                    "99999999999999999999",
                                    "1e5",
                                    "-2.5E-3",
                                    "0.000001e1"};
  for (std::size_t whole = 1; whole <= 21; ++whole)
    for (std::size_t fraction = 0; fraction <= 18; ++fraction)
      for (const char* sign : {"", "-"})
        for (int draw = 0; draw < 3; ++draw)
          texts.push_back(sign + (draw == 0 ? std::string(whole, '9') : digits(whole)) +
                          (fraction ? "." + (draw == 1 ? std::string(fraction, '9') : digits(fraction)) : ""));
  JsonParser parser;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Arena arena;
    auto ours = parser.parse(text, arena);
    ASSERT_TRUE(ours.has_value());
    const velmorada::wire::JValue& v = **ours;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    const char* stop = text.data() + text.size();
    auto whole = [&](std::from_chars_result r) { return r.ec == std::errc() && r.ptr == stop; };
    if (text.find_first_of(".eE") == std::string::npos && text != "-0") {
      if (text[0] != '-' && whole(std::from_chars(text.data(), stop, u))) {
        ASSERT_EQ(v.kind, Kind::UInt);
        EXPECT_EQ(v.u, u);
        continue;
      }
      if (text[0] == '-' && whole(std::from_chars(text.data(), stop, i))) {
        ASSERT_EQ(v.kind, Kind::Int);
        EXPECT_EQ(v.i, i);
        continue;
      }
    }
    double d = 0;
    ASSERT_TRUE(whole(std::from_chars(text.data(), stop, d)));
    ASSERT_EQ(v.kind, Kind::Float);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(v.d), std::bit_cast<std::uint64_t>(d)) << v.d << " for " << d;
  }
}

// Keys and values of a compact object, of every width around a block, so that one block holds the
// end of one token and the start of the next: the whole value is nlohmann's.
TEST(JsonStrings, CompactMembersAcrossBlocks) {
  JsonParser parser;
  for (std::size_t width = 0; width <= 40; ++width) {
    const std::string w(width, 'x');
    const std::string text = R"({")" + w + R"(":")" + w + R"(\"","k)" + w + R"(":[")" + w + R"(",")" + w +
                             R"(\\"],"n":-12.5e1,"t":true,"z":null,")" + w + R"(":{"":")" + w + R"(\u0041"}})";
    SCOPED_TRACE(text);
    Arena arena;
    auto ours = parser.parse(text, arena);
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(as_nlohmann(**ours), nlohmann::json::parse(text));
  }
}

// A member is found by its whole key, whatever its length: the object holds, for every length up
// to past two words, keys that differ from the one asked for in a single byte at each place, and
// the key itself twice, whose last value is the one found.
TEST(JsonObjects, FindComparesEveryByteOfTheKey) {
  JsonParser parser;
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string key;
    for (std::size_t i = 0; i < length; ++i) key += static_cast<char>('a' + (i * 7) % 26);
    std::string text = "{";
    for (std::size_t at = 0; at < length; ++at) {
      std::string near = key;
      near[at] = near[at] == 'z' ? 'y' : static_cast<char>(near[at] + 1);
      text += "\"" + near + "\":\"near\",";
    }
    text += "\"" + key + "\":\"first\",\"" + key + "x\":\"longer\",\"" + key + "\":\"last\"}";
    SCOPED_TRACE(text);
    Arena arena;
    auto v = parser.parse(text, arena);
    ASSERT_TRUE(v.has_value());
    const velmorada::wire::JValue* found = (*v)->find(key);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->string(), "last");
    EXPECT_EQ((*v)->find(key + "y"), nullptr);
    if (length > 0) {
      EXPECT_EQ((*v)->find(key.substr(1)), nullptr);
    }
  }
}

// Objects wider than the room the reader starts with, nested inside each other so that the room
// grows while outer members wait in it, and then a small line read with the room kept: each value
// is nlohmann's.
TEST(JsonObjects, WideNestedObjectsComeOutWhole) {
  JsonParser parser;
  std::string wide = "{";
  for (int outer = 0; outer < 150; ++outer) {
    wide += (outer ? ",\"k" : "\"k") + std::to_string(outer) + "\":{";
    for (int inner = 0; inner < 70; ++inner)
      wide += (inner ? ",\"i" : "\"i") + std::to_string(inner) + "\":" + std::to_string(outer * 100 + inner);
    wide += "}";
  }
  wide += "}";
  for (const std::string& text : {wide, std::string(R"({"a":{"b":1},"c":[{"d":2}]})"), wide}) {
    Arena arena;
    auto ours = parser.parse(text, arena);
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(as_nlohmann(**ours), nlohmann::json::parse(text));
  }
}
