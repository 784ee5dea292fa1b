// Reading one result line: what the parser accepts and refuses, and the cell text each JSON value
// becomes (numbers of every form, compact JSON with sorted keys).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "download/cell_text.hpp"
#include "download/json_text.hpp"
#include "wire/json_parser.hpp"
#include "wire/json_write.hpp"
#include "wire/utf8.hpp"

using namespace velmorada::download;
using namespace velmorada::wire;

namespace {

// Parses one JSON text and gives the cell text made from it. The result is copied into an owning
// string because the arena and the scratch buffer end with this call. A refused text is recorded
// as a failure and gives "<unparsed>", so the caller's comparison fails too and the missing value
// is never dereferenced.
std::string cell_of(std::string_view json) {
  Arena arena;
  JsonParser parser;
  auto v = parser.parse(json, arena);
  EXPECT_TRUE(v.has_value()) << json << ": " << (v ? "" : v.error().text);
  if (!v) return "<unparsed>";
  CellScratch scratch;
  return std::string(cell_text(**v, scratch));
}

}  // namespace

TEST(JsonLine, CellTextOfEveryValueKind) {
  struct Case {
    const char* json;
    const char* cell;
  };
  // An integer within signed or unsigned 64 bits keeps its digits; one step beyond, it is read as
  // a double and rounds, so 18446744073709551616 becomes 1.8446744073709552e+19. A minus zero has
  // no integer form and also goes through double. Doubles get their shortest digits, with ".0"
  // when whole: 1e15 is written out in full while 1e16 takes an exponent, and at the small end
  // 0.00001 stays plain while 0.000001 becomes 1e-6. A string at the top loses its quotes; inside
  // a list or object it is quoted and escaped again.
  const Case cases[] = {
      {R"("  padded text ")", "  padded text "},
      {R"("")", ""},
      {"true", "true"},
      {"false", "false"},
      {"null", ""},
      {"3", "3"},
      {"-42", "-42"},
      {"0", "0"},
      {"18446744073709551615", "18446744073709551615"},  // fits unsigned 64 bits
      {"-9223372036854775808", "-9223372036854775808"},  // fits signed 64 bits
      {"18446744073709551616", "1.8446744073709552e+19"},
      {"-9223372036854775809", "-9.223372036854776e+18"},
      {"-0", "-0.0"},
      {"3.0", "3.0"},
      {"2.50", "2.5"},
      {"0.25", "0.25"},
      {"0.0", "0.0"},
      {"1e16", "1e+16"},
      {"1E16", "1e+16"},
      {"1e15", "1000000000000000.0"},
      {"123456789012345.6", "123456789012345.6"},
      {"0.00001", "0.00001"},
      {"0.000001", "1e-6"},
      {"2.5e-7", "2.5e-7"},
      {"1.5e+300", "1.5e+300"},
      {"-1.25e2", "-125.0"},
      {"1e-400", "0.0"},  // too small for a double: zero
      {"0.1", "0.1"},
      {R"(["a","b"])", R"(["a","b"])"},
      {R"( [ 1 , 2.0 , true , null , {"b" : 1 , "a" : [ ] } ] )", R"([1,2.0,true,null,{"a":[],"b":1}])"},
      {R"({"z":1,"a":{"y":"x","b":2}})", R"({"a":{"b":2,"y":"x"},"z":1})"},
      {R"({"k":1,"k":2})", R"({"k":2})"},                    // a repeated key keeps its last value
      {R"({"B":1,"a":2,"_":3})", R"({"B":1,"_":3,"a":2})"},  // byte order of the keys
      {R"(["q\"b\\s\/","\n\r\t\b\f","\u0001\u001f\u007f","caf\u00e9 \ud83d\ude00"])",
       "[\"q\\\"b\\\\s/\",\"\\n\\r\\t\\b\\f\",\"\\u0001\\u001f\x7f\",\"caf\xC3\xA9 \xF0\x9F\x98\x80\"]"},
      {"[1e16,-0.0,100]", "[1e+16,-0.0,100]"},
  };
  for (const auto& c : cases) EXPECT_EQ(cell_of(c.json), c.cell) << c.json;
}

// The numbers sit at the edges of the rule: both sides of the switches to exponent form,
// 9007199254740993 (2^53 + 1, which a double would round to ...992), and the smallest and largest
// finite doubles.
TEST(JsonLine, NumbersReadAsTheJsonWriterWritesThem) {
  // The download writes numbers of its own parsed values by the rule of the one JSON writer.
  for (const char* n : {"0.1", "3.0", "1e16", "1e15", "2.5e-7", "0.00001", "0.000001", "-1.5", "123.456e10",
                        "9007199254740993", "5e-324", "1.7976931348623157e308"}) {
    Arena arena;
    JsonParser parser;
    auto v = parser.parse(n, arena);
    ASSERT_TRUE(v.has_value()) << n;
    std::string ours;
    append_number(ours, **v);
    // The expected text takes the other route, through Json::parse and write_json, so a difference
    // in reading or in writing shows up here.
    EXPECT_EQ(ours, velmorada::wire::write_json(velmorada::Json::parse(n))) << n;
  }
}

TEST(JsonLine, EscapesAreDecodedInStrings) {
  EXPECT_EQ(cell_of(R"("a\"b\\c\/d\u00e9\ud83d\ude00")"), "a\"b\\c/d\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(cell_of(R"("tab\there")"), "tab\there");
}

TEST(JsonLine, RefusedLines) {
  // Doubled backslashes reach the parser as escapes, while the \t and \n in the "raw" cases are
  // real control bytes, which JSON forbids inside a string. A number too large for a double is
  // refused, although one too small is read as zero. Text after the first complete value is
  // refused as well, so a line holds exactly one value.
  const std::vector<std::string> bad = {
      "",
      "   ",
      "{",
      "{\"a\":1",
      "{\"a\" 1}",
      "{\"a\":1,}",
      "[1,]",
      "[1 2]",
      "{a:1}",
      "{'a':1}",
      "\"unterminated",
      "\"bad escape \\x\"",
      "\"short \\u12\"",
      "\"lone \\udc00\"",
      "\"lone \\ud800 x\"",
      "\"raw\ttab\"",
      "\"raw\nnewline\"",
      "01",
      "-",
      "1.",
      ".5",
      "1e",
      "+1",
      "1e400",
      "-1e400",
      "NaN",
      "Infinity",
      "tru",
      "nul",
      "{} {}",
      "{}x",
      "[1] 2",
  };
  for (const auto& line : bad) {
    Arena arena;
    JsonParser parser;
    auto v = parser.parse(line, arena);
    EXPECT_FALSE(v.has_value()) << line;
    if (!v) {
      // This holds for the raw newline case too: the error must be placed on the line where the
      // string began, not on the next.
      EXPECT_NE(v.error().text.find("at line 1 column"), std::string::npos) << v.error().text;
    }
    // The outline builds no value but checks the text as strictly.
    EXPECT_FALSE(parser.outline(line, arena).has_value()) << line;
  }
}

TEST(JsonLine, OutlineListsTheOuterMembersWithTheTextOfTheirValues) {
  Arena arena;
  JsonParser parser;
  auto o = parser.outline(" {\"a\" : [1, {\"b\":2}] ,\"k\\u0065y\":\"x\\\"y\",\"a\":null}\n", arena);
  ASSERT_TRUE(o.has_value()) << o.error().text;
  EXPECT_TRUE(o->object);
  ASSERT_EQ(o->members.size(), 3u);  // nested members are not listed; a repeated key is
  EXPECT_EQ(o->members[0].key, "a");
  EXPECT_EQ(o->members[0].value, "[1, {\"b\":2}]");
  EXPECT_EQ(o->members[1].key, "key");
  EXPECT_EQ(o->members[1].value, "\"x\\\"y\"");
  EXPECT_EQ(o->members[2].value, "null");

  // Valid text that is not an object is no error: the outline succeeds with `object` false and
  // lists nothing, even for a list that holds an object.
  for (const char* other : {"[{\"a\":1}]", "\"{}\"", "5"}) {
    auto v = parser.outline(other, arena);
    ASSERT_TRUE(v.has_value()) << other;
    EXPECT_FALSE(v->object) << other;
    EXPECT_TRUE(v->members.empty()) << other;
  }
  EXPECT_TRUE(parser.outline(std::string(128, '[') + std::string(128, ']'), arena).has_value());
  // The outer object counts as a level, so the 128 lists that pass alone make 129 here.
  EXPECT_FALSE(parser.outline("{\"a\":" + std::string(128, '[') + std::string(128, ']') + "}", arena).has_value());
}

TEST(JsonLine, OutlineListsTheInnerMembersInTheSamePass) {
  struct Case {
    std::string json;
    bool inner_object;
    std::vector<std::string> inner;  // "key=value text"
  };
  const Case cases[] = {
      {" {\"x\":1, \"args\" : { \"a\" : [1, {\"b\":2}] , \"a\\u0062\":\"s\" ,\"a\":null } ,\"y\":{}}",
       true,
       {"a=[1, {\"b\":2}]", "ab=\"s\"", "a=null"}},
      {R"({"args":{}})", true, {}},
      {R"({"\u0061rgs":{"a":1}})", true, {"a=1"}},
      // Only the outer member of that name: not one inside another member, nor one inside itself.
      {R"({"x":{"args":{"a":1}},"y":[{"args":{"a":1}}]})", false, {}},
      {R"({"args":{"args":{"a":1},"b":{"c":2}}})", true, {"args={\"a\":1}", "b={\"c\":2}"}},
      {R"([{"args":{"a":1}}])", false, {}},
      // Not an object.
      {R"({"args":[{"a":1}]})", false, {}},
      {R"({"args":"{\"a\":1}"})", false, {}},
      {R"({"args":null})", false, {}},
      // Repeated: the last one's.
      {R"({"args":{"a":1},"x":2,"args":{"b":2}})", true, {"b=2"}},
      {R"({"args":{"a":1},"args":5})", false, {}},
      {R"({"args":5,"args":{"a":1}})", true, {"a=1"}},
  };
  for (const auto& c : cases) {
    Arena arena;
    JsonParser parser;
    auto o = parser.outline(c.json, arena, "args");
    ASSERT_TRUE(o.has_value()) << c.json << ": " << o.error().text;
    EXPECT_EQ(o->inner_object, c.inner_object) << c.json;
    std::vector<std::string> got;
    for (const auto& m : o->inner) got.push_back(std::string(m.key) + "=" + std::string(m.value));
    EXPECT_EQ(got, c.inner) << c.json;
    // The outer members are listed as without an inner member.
    auto plain = parser.outline(c.json, arena);
    ASSERT_TRUE(plain.has_value());
    // Equal sizes are required first, since the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(o->members.size(), plain->members.size()) << c.json;
    for (std::size_t i = 0; i < o->members.size(); ++i) EXPECT_EQ(o->members[i].value, plain->members[i].value);
    EXPECT_FALSE(plain->inner_object) << c.json;
    EXPECT_TRUE(plain->inner.empty()) << c.json;
  }
  Arena arena;
  JsonParser parser;
  // Nothing is asked for by default, not even a member with an empty key.
  EXPECT_FALSE(parser.outline(R"({"":{"a":1}})", arena)->inner_object);
  // Still checked as strictly inside the inner member.
  for (const char* bad : {R"({"args":{"a":tru}})", R"({"args":{"a":1,}})", R"({"args":{"a":1})"})
    EXPECT_FALSE(parser.outline(bad, arena, "args").has_value()) << bad;
}

TEST(JsonLine, StringTableReadsOnlyListsOfListsOfStrings) {
  struct Case {
    const char* json;
    std::vector<std::vector<std::string>> rows;  // empty and `ok` false: refused
    bool ok;
  };
  // An empty inner list is a row with no cells, while [""] is a row with one empty cell. A single
  // element of another type refuses the whole table, even when the rows before it were good.
  const Case cases[] = {
      {"[]", {}, true},
      {" [ [ ] , [\"a\" ,\"b\\n\\u00e9\\ud83d\\ude00\"] ] ", {{}, {"a", "b\n\u00e9\U0001F600"}}, true},
      {"[[\"\"]]", {{""}}, true},
      {"[[\"a\"],1]", {}, false},
      {"[[\"a\",1]]", {}, false},
      {"[[\"a\",null]]", {}, false},
      {"[[[\"a\"]]]", {}, false},
      {"[[\"a\"],]", {}, false},
      {"[[\"a\"]] x", {}, false},
      {"{\"a\":[[\"a\"]]}", {}, false},
      {"\"a\"", {}, false},
  };
  for (const auto& c : cases) {
    Arena arena;
    JsonParser parser;
    std::vector<std::vector<std::string_view>> rows;
    ASSERT_EQ(parser.string_table(c.json, arena, rows), c.ok) << c.json;
    // After a refusal, what `rows` holds is left open; only the return value counts.
    if (!c.ok) continue;
    ASSERT_EQ(rows.size(), c.rows.size()) << c.json;
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(std::vector<std::string>(rows[i].begin(), rows[i].end()), c.rows[i]) << c.json;
  }
}

TEST(JsonLine, NestingIsBoundedNotRecursedWithoutLimit) {
  // Far deeper than any stack would hold if every level recursed.
  std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // One parser serves all the parses below, so the 128 levels accepted after two refusals also
  // show that the depth count starts afresh each time.
  Arena arena;
  JsonParser parser;
  auto v = parser.parse(deep, arena);
  ASSERT_FALSE(v.has_value());
  EXPECT_NE(v.error().text.find("recursion limit exceeded"), std::string::npos);

  // Objects nest through their member values, so they are tried separately from lists.
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  EXPECT_FALSE(parser.parse(objects, arena).has_value());

  // The limit itself: 128 levels read, 129 do not.
  EXPECT_TRUE(parser.parse(std::string(128, '[') + std::string(128, ']'), arena).has_value());
  EXPECT_FALSE(parser.parse(std::string(129, '[') + std::string(129, ']'), arena).has_value());
}

TEST(JsonLine, ObjectMembersAndLookup) {
  Arena arena;
  JsonParser parser;
  // With a repeated key, lookup must give the last value, in line with the cell text of such an
  // object.
  auto v = parser.parse(R"({"id":"gid://shopify/Product/1","n":{"k":[1,2]},"id":"second"})", arena);
  ASSERT_TRUE(v.has_value());
  std::string_view id;
  ASSERT_TRUE((*v)->string_member("id", id));
  EXPECT_EQ(id, "second");
  ASSERT_NE((*v)->find("n"), nullptr);
  EXPECT_EQ((*v)->find("n")->find("k")->size, 2u);
  EXPECT_EQ((*v)->find("missing"), nullptr);
}

TEST(JsonLine, Utf8Check) {
  struct Case {
    std::string bytes;
    const char* error;  // nullptr: valid
  };
  // The byte count covers the part that was still well formed: E2 82 followed by "x" gives 2, but
  // ED A0 gives 1, because A0 may not follow ED. A sequence cut off by the end of the text is
  // "incomplete" instead. The last case puts the bad byte just after sixteen ASCII bytes, and its
  // index must still count from the start of the text.
  const std::vector<Case> cases = {
      {"plain ascii that is longer than sixteen bytes", nullptr},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", nullptr},
      {"ab\xFF", "invalid utf-8 sequence of 1 bytes from index 2"},
      {"\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0"},       // overlong
      {"x\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 1"},  // a surrogate
      {"\xE2\x82", "incomplete utf-8 byte sequence from index 0"},
      {"\xE2\x82x", "invalid utf-8 sequence of 2 bytes from index 0"},
      {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // beyond U+10FFFF
      {"0123456789abcdef\x80", "invalid utf-8 sequence of 1 bytes from index 16"},
  };
  for (const auto& c : cases) {
    auto e = utf8_error(c.bytes);
    if (!c.error) {
      // The streamed message is evaluated only when the expectation fails, so `*e` is read only
      // when there is an error.
      EXPECT_FALSE(e.has_value()) << *e;
    } else {
      // A missing error becomes "valid", which matches none of the expected texts, so the
      // comparison fails without reading an empty optional.
      EXPECT_EQ(e.value_or("valid"), c.error);
    }
  }
}
