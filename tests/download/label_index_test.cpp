// The workers' index of the store's answers: ids found by their text, whatever string holds it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "download/label_index.hpp"

using namespace velmorada;
using download::LabelIndex;

namespace {

std::string gid(int n) { return fmt::format("gid://shopify/Metaobject/{}", n); }

}  // namespace

TEST(LabelIndex, FindsTheLabelOfEachIdAndNoOther) {
  // Enough ids to grow the table a few times, so some are found after being moved and past
  // others in their way; the texts stay where they are, as the answers do.
  std::deque<std::pair<std::string, std::string>> kept;
  LabelIndex index;
  for (int n = 1; n <= 1000; ++n) {
    kept.emplace_back(gid(n), fmt::format("Label {}", n));
    index.add(kept.back().first, kept.back().second);
  }
  // A later answer for an id replaces its label without counting the id twice.
  kept.emplace_back(gid(7), "Seven");
  index.add(kept.back().first, kept.back().second);
  EXPECT_EQ(index.size(), 1000u);

  struct Case {
    std::string id;  // a string of its own: found by its text, not where it lies
    std::optional<std::string> label;
  };
  const std::vector<Case> cases = {
      {gid(1), "Label 1"},
      {gid(7), "Seven"},
      {gid(1000), "Label 1000"},
      {gid(1001), std::nullopt},
      {gid(10000), std::nullopt},
      {gid(1) + " ", std::nullopt},
      {"gid://shopify/Metaobject/", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string* found = index.find(c.id);
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, c.label) << c.id;
  }
  for (int n = 1; n <= 1000; ++n) ASSERT_NE(index.find(gid(n)), nullptr) << n;
}

TEST(LabelIndex, EmptyIndexFindsNothing) {
  const LabelIndex index;
  EXPECT_TRUE(index.empty());
  EXPECT_EQ(index.find(gid(1)), nullptr);
  EXPECT_EQ(index.find(""), nullptr);
}
