// Large answers held for the page that asked: given out once, to that page only.
#include "shell/held_answers.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace velmorada::shell {
namespace {

const int kViewA = 0;
const int kViewB = 1;
const void* const A = &kViewA;
const void* const B = &kViewB;

std::string held_text(HeldAnswers& held, const void* view, std::string text, bool gzipped = false) {
  HeldAnswer answer{std::move(text), gzipped};
  auto path = held.hold(view, held.page(view), answer);
  EXPECT_TRUE(path);
  EXPECT_TRUE(answer.text.empty());  // taken
  return path.value_or("");
}

// The text of the answer taken at `path`, or "(none)".
std::string taken(HeldAnswers& held, const std::string& path, const void* view) {
  auto answer = held.take(path, view);
  return answer ? answer->text : "(none)";
}

TEST(HeldAnswers, AnAnswerIsGivenOnceToTheViewThatAsked) {
  HeldAnswers held;
  const std::string path = held_text(held, A, "{\"ok\":true,\"value\":1}");
  ASSERT_TRUE(is_held_answer_path(path));

  // Another view, a guessed or cut address, a path that names no answer: nothing, and it stays held.
  EXPECT_FALSE(held.take(path, B));
  EXPECT_FALSE(held.take(std::string(kHeldAnswerPath) + std::string(32, '0'), A));
  EXPECT_FALSE(held.take(path.substr(0, path.size() - 1), A));
  EXPECT_FALSE(held.take(path + "0", A));
  EXPECT_FALSE(held.take(path.substr(kHeldAnswerPath.size() - 1), A));
  EXPECT_FALSE(held.take("/index.html", A));
  EXPECT_EQ(held.size(), 1u);

  auto answer = held.take(path, A);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->text, "{\"ok\":true,\"value\":1}");
  EXPECT_FALSE(answer->gzipped);
  EXPECT_FALSE(held.take(path, A));  // once
  EXPECT_EQ(held.size(), 0u);

  // An answer held in gzip form is given out as such, so that its response says so.
  const std::string packed = held_text(held, A, "\x1f\x8b...", true);
  answer = held.take(packed, A);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->text, "\x1f\x8b...");
  EXPECT_TRUE(answer->gzipped);
}

TEST(HeldAnswers, AddressesCarryUnguessableTokens) {
  HeldAnswers held;
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string path = held_text(held, A, "x");
    const std::string token = path.substr(kHeldAnswerPath.size());
    EXPECT_EQ(token.size(), 32u) << path;
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << path;
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(HeldAnswers, APageThatLeavesDropsWhatItWasGivenAndIsGivenNoMore) {
  HeldAnswers held;
  const auto first_page = held.page(A);
  const std::string a = held_text(held, A, "a");
  const std::string b = held_text(held, B, "b");
  held.page_left(A);
  EXPECT_NE(held.page(A), first_page);
  EXPECT_FALSE(held.take(a, A));
  EXPECT_EQ(taken(held, b, B), "b");

  // An answer that arrives after its page left is not held: the caller sends it as it is.
  HeldAnswer late{"late"};
  EXPECT_FALSE(held.hold(A, first_page, late));
  EXPECT_EQ(late.text, "late");
  EXPECT_EQ(held.size(), 0u);
}

TEST(HeldAnswers, APostedMessageGathersItsPartsForTheViewThatPostedAndIsTakenOnce) {
  HeldAnswers held;
  const auto path = held.open_post(A, "{\"cmd\":");
  ASSERT_TRUE(path);
  ASSERT_TRUE(is_post_path(*path));
  const std::string token = path->substr(kPostPath.size());
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);

  // Parts are added in the order they come, only by the view that opened it and only at its address.
  EXPECT_TRUE(held.add_to_post(*path, A, "\"x\","));
  EXPECT_FALSE(held.add_to_post(*path, B, "\"injected\""));
  EXPECT_FALSE(held.add_to_post(std::string(kPostPath) + std::string(32, '0'), A, "lost"));
  EXPECT_FALSE(held.add_to_post(std::string(kPostPath), A, "lost"));
  EXPECT_TRUE(held.add_to_post(*path, A, "\"args\":{}}"));
  // Neither an answer's address nor another view takes it.
  EXPECT_FALSE(held.take(std::string(kHeldAnswerPath) + token, A));
  EXPECT_FALSE(held.take_post(*path, B));
  EXPECT_EQ(held.take_post(*path, A), "{\"cmd\":\"x\",\"args\":{}}");
  EXPECT_FALSE(held.take_post(*path, A));
  EXPECT_FALSE(held.add_to_post(*path, A, "late"));
  EXPECT_EQ(held.size(), 0u);

  // A page that leaves drops what it posted.
  const auto left = held.open_post(A, "part");
  ASSERT_TRUE(left);
  held.page_left(A);
  EXPECT_FALSE(held.add_to_post(*left, A, "more"));
  EXPECT_FALSE(held.take_post(*left, A));
  EXPECT_EQ(held.size(), 0u);
}

TEST(HeldAnswers, LinesStayHeldForTheViewThatAskedUntilItLetsThemGo) {
  HeldAnswers held;
  const std::string path = std::string(kHeldLinesPath) + std::string(32, 'a');
  const std::string other = std::string(kHeldLinesPath) + std::string(32, 'b');
  ASSERT_TRUE(held.hold_lines(A, held.page(A), std::string(32, 'a'), "{\"a\":1}\n"));
  ASSERT_TRUE(held.hold_lines(A, held.page(A), std::string(32, 'b'), "other"));
  ASSERT_TRUE(is_held_lines_path(path));

  // Read as often as asked, by that view only, at its very address.
  for (int i = 0; i < 2; ++i) {
    const std::string* lines = held.lines(path, A);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, "{\"a\":1}\n");
  }
  EXPECT_FALSE(held.lines(path, B));
  EXPECT_FALSE(held.lines(path.substr(0, path.size() - 1), A));
  EXPECT_FALSE(held.lines(std::string(kHeldAnswerPath) + std::string(32, 'a'), A));
  EXPECT_FALSE(held.take(std::string(kHeldAnswerPath) + std::string(32, 'a'), A));
  EXPECT_FALSE(held.release_lines(path, B));

  // Let go once; the other lines stay.
  EXPECT_TRUE(held.release_lines(path, A));
  EXPECT_FALSE(held.release_lines(path, A));
  EXPECT_FALSE(held.lines(path, A));
  EXPECT_TRUE(held.lines(other, A));

  // A page that leaves drops its lines, and lines that arrive after it left are not held.
  const auto first_page = held.page(A);
  held.page_left(A);
  EXPECT_FALSE(held.lines(other, A));
  EXPECT_FALSE(held.hold_lines(A, first_page, std::string(32, 'c'), "late"));
  EXPECT_EQ(held.size(), 0u);
}

}  // namespace
}  // namespace velmorada::shell
