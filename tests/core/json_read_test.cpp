// The strict JSON reader under every record: one value, bounded nesting, repeated keys visible.
#include <gtest/gtest.h>

#include "wire/json_read.hpp"

using namespace velmorada;

namespace {
struct Pair {
  std::string a;
  std::optional<std::int64_t> b;
  bool c = false;
};
const wire::RecordSpec<Pair>& pair_spec() {
  static const auto s = wire::RecordSpec<Pair>("Pair")
                            .required("a", &Pair::a, wire::read_string)
                            .optional("b", &Pair::b, wire::read_i64)
                            .defaulted("c", &Pair::c, wire::read_bool)
                            .array_may_end_after(2);
  return s;
}
std::string read_error(const char* text) {
  auto v = wire::parse(text);
  if (!v) return "parse: " + v.error();
  auto r = pair_spec().read(*v);
  return r ? std::string("ok") : r.error();
}
}  // namespace

TEST(JsonRead, ParsesExactlyOneValueWithBoundedNesting) {
  EXPECT_TRUE(wire::parse("  {\"a\": 1}\n").has_value());
  EXPECT_FALSE(wire::parse("{\"a\": 1} x").has_value());
  EXPECT_FALSE(wire::parse("").has_value());
  std::string deep(129, '[');
  deep += std::string(129, ']');
  EXPECT_EQ(wire::parse(deep).error(), "recursion limit exceeded");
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
