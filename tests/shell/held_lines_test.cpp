// A plan's lines taken out of its answer for the shell to hold, and the lines a page asks for.
#include "shell/held_lines.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "shell/held_answers.hpp"
#include "wire/json_write.hpp"

namespace velmorada::shell {
namespace {

// `value` with the addresses it names turned back into the lines taken out under them.
std::string put_back(std::string value, const std::vector<TakenLines>& lines) {
  for (const auto& l : lines) {
    const std::string address = "\"velmorada://app/_lines/" + l.token + "\"";
    const auto at = value.find(address);
    EXPECT_NE(at, std::string::npos) << l.token;
    if (at == std::string::npos) continue;
    std::string quoted;
    wire::append_json_string(quoted, l.text);
    value.replace(at, address.size(), quoted);
  }
  return value;
}

TEST(HeldLines, EachPartsLinesAreTakenOutAndTheRestOfTheAnswerStaysByteForByte) {
  // Escapes in the lines come back as their text; members around them, their order and their
  // spacing stay as they were; a jsonl that is not a text, or not in a part, stays.
  const std::string value =
      R"({"upsertProductCount":2,"upsert":{"mutation":"m","jsonl":"{\"input\":{\"title\":\"A \\\"b\\\" \u00e9\"}}\n{\"x\":1}\n","lineCount":2},)"
      R"("coercionErrors":[{"jsonl":"not a part"}], "metafields" : { "jsonl" : "" , "lineCount":0},)"
      R"("delete":null,"variantDelete":{"jsonl":5},"jsonl":"top"})";
  auto out = take_out_lines(value);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->lines.size(), 2u);
  EXPECT_EQ(out->lines[0].text, "{\"input\":{\"title\":\"A \\\"b\\\" \xc3\xa9\"}}\n{\"x\":1}\n");
  EXPECT_EQ(out->lines[1].text, "");
  const std::regex shape(
      R"(\{"upsertProductCount":2,"upsert":\{"mutation":"m","jsonl":"velmorada://app/_lines/[0-9a-f]{32}","lineCount":2\},)"
      R"("coercionErrors":\[\{"jsonl":"not a part"\}\], "metafields" : \{ "jsonl" : "velmorada://app/_lines/[0-9a-f]{32}" , "lineCount":0\},)"
      R"("delete":null,"variantDelete":\{"jsonl":5\},"jsonl":"top"\})");
  EXPECT_TRUE(std::regex_match(out->value, shape)) << out->value;
  EXPECT_NE(out->lines[0].token, out->lines[1].token);
  // Put back, the lines make the same value (the escapes as the writer writes them).
  EXPECT_EQ(
      put_back(out->value, out->lines),
      R"({"upsertProductCount":2,"upsert":{"mutation":"m","jsonl":"{\"input\":{\"title\":\"A \\\"b\\\" é\"}}\n{\"x\":1}\n","lineCount":2},)"
      R"("coercionErrors":[{"jsonl":"not a part"}], "metafields" : { "jsonl" : "" , "lineCount":0},)"
      R"("delete":null,"variantDelete":{"jsonl":5},"jsonl":"top"})");

  // No part with lines, or no plan at all: the answer goes as it is.
  for (const char* other : {R"({"upsert":null,"count":1})", "[1,2]", "\"text\"", "null", "{\"a\":", ""})
    EXPECT_FALSE(take_out_lines(other)) << other;
}

TEST(HeldLines, TheLinesAskedForAreAnsweredAsAListAndOtherQueriesAreRefused) {
  const std::string text = "{\"handle\":\"a\"}\n{\"title\":\"\\u00e9 \\\"b\\\"\"}\n\n{\"x\":3}";
  struct Case {
    const char* query;
    const char* answer;  // null: refused
  };
  const Case cases[] = {
      {"n=1", R"(["{\"handle\":\"a\"}"])"},
      {"n=4,2,2,3,5,99",
       R"(["{\"x\":3}","{\"title\":\"\\u00e9 \\\"b\\\"\"}","{\"title\":\"\\u00e9 \\\"b\\\"\"}","",null,null])"},
      {"n=0", nullptr},
      {"n=", nullptr},
      {"n=1,", nullptr},
      {"n=-1", nullptr},
      {"n=1x", nullptr},
      {"m=1", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto answer = numbered_lines(text, c.query);
    if (c.answer) {
      ASSERT_TRUE(answer) << c.query;
      EXPECT_EQ(*answer, c.answer) << c.query;
    } else {
      EXPECT_FALSE(answer) << c.query;
    }
  }
  // A text that ends with its newline has one empty line after it, as the page splits it.
  EXPECT_EQ(numbered_lines("a\n", "n=1,2,3"), R"(["a","",null])");
  // No more lines than a page shows in one request.
  std::string many = "n=1";
  for (int i = 0; i < 1000; ++i) many += ",1";
  EXPECT_FALSE(numbered_lines(text, many));
}

}  // namespace
}  // namespace velmorada::shell
