// The one quoted form of a text a person reads, and that its three users (log fields, the log
// form of a job description, the placeholders of the collection rules messages) show a text alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv/collection_rules.hpp"
#include "log/log.hpp"
#include "records/job_meta.hpp"
#include "wire/quoted.hpp"

using namespace velmorada;

TEST(Quoted, EscapesWhatIsNotPlainlyReadable) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"it's", "\"it's\""},
      {std::string("\n\r\t\0", 4), "\"\\n\\r\\t\\0\""},
      {"\x01\x1F\x7F", "\"\\u{1}\\u{1f}\\u{7f}\""},
      {"e\xCC\x81", "\"e\\u{301}\""},                                // a combining mark
      {"\xC2\xA0|\xE2\x80\xA8", "\"\\u{a0}|\\u{2028}\""},            // separators other than the blank
      {"\xE2\x80\x8B", "\"\\u{200b}\""},                             // a format character
      {"caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},  // printable non-ASCII as it is
      {"a\xFF"
       "b\xC3",
       "\"a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\""},  // bytes that are not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(wire::quoted(c.text), c.shown) << c.text;
}

TEST(Quoted, LogFieldsJobLinesAndRuleMessagesShowATextAlike) {
  const std::string text = std::string("a\"\t\0\x7F\xCC\x81", 7);
  const std::string shown = wire::quoted(text);
  EXPECT_EQ(log::quoted(text), shown);
  EXPECT_NE(records::job_meta::log_form(records::job_meta::JobMeta{.kind = text}).find("kind: " + shown + ","),
            std::string::npos);
  auto refused = csv::parse_rule_set("(" + text + ")");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().display(), "malformed rule clause " + wire::quoted("(" + text + ")"));
}
