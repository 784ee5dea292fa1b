// Unescaping strings: the text is written in place into room bounded by the rest of the line, and
// one parser reads line after line, so each string must come out whole whatever stood before it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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
