// The workers' index of the store's answers: ids found by their text, whatever string holds it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "download/label_index.hpp"

using namespace velmorada;
using download::LabelIndex;

namespace {

std::string gid(int n) { return fmt::format("gid://shopify/Metaobject/{}", n); }

}  // namespace

TEST(LabelIndex, FindsTheLabelOfEachIdAndNoOther) {
  struct Case {
    std::string id;  // a string of its own: found by its text, not where it lies
    std::optional<std::string_view> label;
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
  // Grown from nothing, from too little room and made with room for all: growing moves the ids
  // and puts some past others in their way. The index keeps its own copy of each pair, so the
  // texts it was given are gone before it is asked, and a label it answered stays good while
  // more pairs come (a label of 70,000 bytes among them, larger than the room kept at a time).
  const std::string long_label(70'000, 'x');
  for (std::size_t room : {0, 3, 1000}) {
    SCOPED_TRACE(room);
    LabelIndex index(room);
    std::optional<std::string_view> first;
    for (int n = 1; n <= 1000; ++n) {
      index.add(std::string(gid(n)), n == 500 ? long_label : fmt::format("Label {}", n));
      if (n == 1) first = index.find(gid(1));
    }
    // A later answer for an id replaces its label without counting the id twice.
    index.add(std::string(gid(7)), std::string("Seven"));
    EXPECT_EQ(index.size(), 1000u);
    EXPECT_EQ(first, "Label 1");
    for (const Case& c : cases) EXPECT_EQ(index.find(c.id), c.label) << c.id;
    EXPECT_EQ(index.find(gid(500)), long_label);
    for (int n = 1; n <= 1000; ++n) ASSERT_TRUE(index.find(gid(n))) << n;
  }
}

TEST(LabelIndex, EmptyIndexFindsNothing) {
  const LabelIndex index;
  EXPECT_TRUE(index.empty());
  EXPECT_EQ(index.find(gid(1)), std::nullopt);
  EXPECT_EQ(index.find(""), std::nullopt);
}
