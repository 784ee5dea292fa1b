// The row fingerprint is a contract with the import planners: these values are fixed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv/row_hash.hpp"

using velmorada::csv::row_hash;

TEST(RowHash, KnownValues) {
  struct Case {
    std::vector<std::string> fields;
    const char* hash;
  };
  const Case cases[] = {
      {{"abc"}, "ba7816bf8f01cfea"},
      {{"abc", ""}, "d5e9267952b38b25"},  // a PRODUCT row: the empty ORDER leaves a trailing separator
      {{"a", "b"}, "f04cdced9736a69d"},
      {{}, "e3b0c44298fc1c14"},
      {{""}, "e3b0c44298fc1c14"},
      {{"shirt", "Shirt", "", "10.00", ""}, "5ed54863c2263a4c"},
      {{"shirt", "Shirt", "S-RED", "10.00", "1"}, "83635ed04d677fdf"},
      {{"shirt", "Shirt", "S-BLUE", "12.00", "2"}, "84af9658773e2fa7"},
      {{"summer", "Summer", "CUSTOM", "", "a,b"}, "32bc4af1b7d86c64"},  // hashed without CSV quotes
      {{"gr\xC3\xB6\xC3\x9F"
        "e",
        "a,b"},
       "c2ca5aa55f540b4a"},  // UTF-8 bytes as they are
  };
  for (const auto& c : cases) EXPECT_EQ(row_hash(c.fields), c.hash) << ::testing::PrintToString(c.fields);
}

TEST(RowHash, SeparatorBoundaries) {
  // A cell holding the separator byte cannot be told from a field boundary.
  EXPECT_EQ(row_hash(std::vector<std::string>{"a", "b"}), row_hash(std::vector<std::string>{"a\x1F"
                                                                                            "b"}));
  // A trailing empty field still adds its separator.
  EXPECT_NE(row_hash(std::vector<std::string>{"a", ""}), row_hash(std::vector<std::string>{"a"}));
}

TEST(RowHash, ViewsAndStringsAgree) {
  std::vector<std::string_view> views{"shirt", "Shirt", "", "10.00", ""};
  EXPECT_EQ(row_hash(std::span<const std::string_view>(views)), "5ed54863c2263a4c");
}
