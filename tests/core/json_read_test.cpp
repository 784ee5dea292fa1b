// The strict JSON reader under every record: one value, bounded nesting, repeated keys visible.
#include <gtest/gtest.h>

#include "wire/json_read.hpp"

using namespace velmorada;

namespace {
// One member for each field rule in the spec below: `a` must be present, `b` may be absent or
// null, and `c` falls back to its default when absent but refuses null.
struct Pair {
  std::string a;
  std::optional<std::int64_t> b;
  bool c = false;
};
const wire::RecordSpec<Pair>& pair_spec() {
  // Built on the first call and kept, so the returned reference stays valid. The order of the
  // fields is also the order of the array form: `["x",2,true]` fills a, b, c, and an array may
  // stop once two elements are there.
  static const auto s = wire::RecordSpec<Pair>("Pair")
                            .required("a", &Pair::a, wire::read_string)
                            .optional("b", &Pair::b, wire::read_i64)
                            .defaulted("c", &Pair::c, wire::read_bool)
                            .array_may_end_after(2);
  return s;
}
// Folds both stages into one string a table can compare: "ok", the record's error, or a syntax
// error marked with "parse: " so that it can't pass for a record error.
std::string read_error(const char* text) {
  auto v = wire::parse(text);
  if (!v) return "parse: " + v.error().text;
  auto r = pair_spec().read(*v);
  return r ? std::string("ok") : r.error().text;
}
}  // namespace

TEST(JsonRead, ParsesExactlyOneValueWithBoundedNesting) {
  EXPECT_TRUE(wire::parse("  {\"a\": 1}\n").has_value());
  EXPECT_FALSE(wire::parse("{\"a\": 1} x").has_value());
  EXPECT_FALSE(wire::parse("").has_value());
  // One bracket past the limit of 128: the error names column 129, the bracket that goes too deep,
  // so the closing ones play no part.
  std::string deep(129, '[');
  deep += std::string(129, ']');
  EXPECT_EQ(wire::parse(deep).error().text, "recursion limit exceeded at line 1 column 129");
  std::string ok(128, '[');
  ok += std::string(128, ']');
  EXPECT_TRUE(wire::parse(ok).has_value());
  std::string very_deep(1000000, '[');  // never a stack overflow
  EXPECT_FALSE(wire::parse(very_deep).has_value());
}

TEST(JsonRead, RecordRulesAsATable) {
  struct Case {
    const char* json;
    std::string result;
  };
  for (const auto& c : std::vector<Case>{
           {R"({"a":"x"})", "ok"},
           {R"({"a":"x","b":null,"zzz":[1,{"q":2}],"zzz":3})", "ok"},  // unknown keys skipped, even repeated
           {R"({"b":1})", "missing field `a`"},
           {R"({"a":"x","a":"y"})", "duplicate field `a`"},
           {R"({"a":null})", "invalid type: null, expected a string"},
           {R"({"a":"x","b":1.5})", "invalid type: floating point `1.5`, expected i64"},
           {R"({"a":"x","b":"1"})", "invalid type: string \"1\", expected i64"},
           {R"({"a":"x","c":null})", "invalid type: null, expected a boolean"},
           {R"(["x",null])", "ok"},
           {R"(["x",2,true])", "ok"},
           {R"(["x"])", "invalid length 1, expected struct Pair with 3 elements"},
           {R"(["x",1,true,4])", "invalid length 4, expected fewer elements in array"},
           {R"("x")", "invalid type: string \"x\", expected struct Pair"},
           {R"(7)", "invalid type: integer `7`, expected struct Pair"},
       }) {
    EXPECT_EQ(read_error(c.json), c.result) << c.json;
  }
}

// Every entry reads through the one reader: the same depth limit, and one rule for a repeated key
// (a record refuses it, a map keeps its last value, as the reader's own lookup does).
TEST(JsonRead, OneDepthLimitAndOneRepeatedKeyRuleForEveryEntry) {
  struct Case {
    std::string text;
    bool reads;
  };
  // Objects and arrays count towards the same depth: one object around 127 arrays makes 128 and
  // reads, while around 128 it makes 129 and is refused. `1e400` is well-formed but exceeds the
  // range of a double.
  const std::vector<Case> cases = {
      {std::string(128, '[') + std::string(128, ']'), true},
      {std::string(129, '[') + std::string(129, ']'), false},
      {"{\"a\":" + std::string(127, '[') + std::string(127, ']') + "}", true},
      {"{\"a\":" + std::string(128, '[') + std::string(128, ']') + "}", false},
      {"\"caf\xC3\xA9\"", true},
      {"\"caf\xC3\"", false},  // not UTF-8
      {"1e400", false},
      {"[1] [2]", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wire::parse(c.text).has_value(), c.reads) << c.text.substr(0, 20);
    EXPECT_EQ(wire::parse_map<Json>(c.text).has_value(), c.reads) << c.text.substr(0, 20);
    EXPECT_EQ(wire::parse_map<nlohmann::json>(c.text).has_value(), c.reads) << c.text.substr(0, 20);
    EXPECT_EQ(wire::is_json(c.text), c.reads) << c.text.substr(0, 20);
  }

  const char* repeated = R"({"b":1,"a":"x","b":{"c":2},"a":"y"})";
  auto kept = wire::parse(repeated);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->size(), 4u);  // every member, in order, for the record readers
  // The second `b` comes before the second `a`, so it is the one named. Its value is an object,
  // not an i64, yet the repeat is what gets reported.
  EXPECT_EQ(pair_spec().read(*kept).error().text, "duplicate field `b`");
  // Both maps keep the last values; they differ in order. Json leaves `b` at the place where it
  // first appeared, while nlohmann::json sorts its keys and puts `a` first.
  EXPECT_EQ(wire::parse_map<Json>(repeated)->dump(), R"({"b":{"c":2},"a":"y"})");
  EXPECT_EQ(wire::parse_map<nlohmann::json>(repeated)->dump(), R"({"a":"y","b":{"c":2}})");
  wire::Arena arena;
  // The parser is a temporary, gone after this statement; the value is read afterwards, while the
  // arena is still alive.
  auto own = wire::JsonParser().parse(repeated, arena);
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ((*own)->find("a")->string(), "y");
}

TEST(JsonRead, NumbersKeepTheirKind) {
  auto v = wire::parse(R"([5,-5,18446744073709551616,1.5,-0])");
  ASSERT_TRUE(v.has_value());
  EXPECT_TRUE((*v)[0].is_number_unsigned());
  // The library's is_number_integer() is also true for unsigned values, so the second check is
  // what shows that -5 was kept as signed.
  EXPECT_TRUE((*v)[1].is_number_integer() && !(*v)[1].is_number_unsigned());
  EXPECT_TRUE((*v)[2].is_number_float());  // past the 64-bit range
  EXPECT_EQ(wire::describe((*v)[3]), "floating point `1.5`");
  EXPECT_EQ(wire::describe((*v)[4]), "floating point `-0.0`");  // "-0" is a float, as in the download
}
