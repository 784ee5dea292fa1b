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
      // Rows longer than one 64-byte block of the digest, each followed by a shorter one: what a
      // longer row leaves in the digest's state must not reach the next row.
      {{std::string(70, 'x'), std::string(100, 'y')}, "a466f3aaaa62f97f"},
      {{"abc"}, "ba7816bf8f01cfea"},
      {{std::string(170, 'z')}, "f4d9f8ed0644c096"},
      {{"a", "b"}, "f04cdced9736a69d"},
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

using velmorada::csv::canonical_cell;
using velmorada::csv::CellKind;
using velmorada::csv::RowFingerprint;

TEST(RowHashSecondForm, CellsReadAsTheirValues) {
  struct Case {
    const char* cell;
    CellKind kind;
    const char* read;
  };
  const Case cases[] = {
      {"49.00", CellKind::Number, "49"},
      {"1.50", CellKind::Number, "1.5"},
      {" 007.0 ", CellKind::Number, "7"},
      {"+3", CellKind::Number, "3"},
      {"-0.00", CellKind::Number, "0"},
      {"-0.50", CellKind::Number, "-0.5"},
      {".5", CellKind::Number, "0.5"},
      {"0", CellKind::Number, "0"},
      // Not plain decimals: compared as written.
      {"1e3", CellKind::Number, "1e3"},
      {"1,5", CellKind::Number, "1,5"},
      {"", CellKind::Number, ""},
      {".", CellKind::Number, "."},
      {"TRUE", CellKind::Boolean, "true"},
      {" False", CellKind::Boolean, "false"},
      {"yes", CellKind::Boolean, "yes"},
      // Text keeps every byte but a CR LF, which is the LF the export wrote.
      {" 49.00 ", CellKind::Text, " 49.00 "},
      {"a\r\nb\rc\n", CellKind::Text, "a\nb\rc\n"},
      {"\r\nx\r\r\ny\r", CellKind::Text, "\nx\r\ny\r"},
      {"\r", CellKind::Text, "\r"},
      {"1.0x\r\n", CellKind::Number, "1.0x\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(canonical_cell(c.cell, c.kind), c.read) << c.cell;
}

TEST(RowHashSecondForm, GoesByColumnNameAndLeavesOutEmptyCells) {
  using V = std::vector<std::string_view>;
  using K = std::vector<CellKind>;
  // The export's worked example: each non-empty cell as its name, 0x1E, its value and 0x1F, in
  // name order ("ORDER" < "handle" < "price" < ...), the price by value.
  RowFingerprint shirt({"handle", "title", "sku", "price", "ORDER"});
  const K shirt_kinds{CellKind::Text, CellKind::Text, CellKind::Text, CellKind::Number, CellKind::Number};
  EXPECT_EQ(shirt.hash(V{"shirt", "Shirt", "", "10.00", ""}, shirt_kinds), "v2:a904eb6ec25b5b3d");
  EXPECT_EQ(shirt.hash(V{"shirt", "Shirt", "S-RED", "10.00", "1"}, shirt_kinds), "v2:7f223c187179d325");

  RowFingerprint file({"title", "price", "ORDER"});
  const std::string h =
      file.hash(V{"Tee", "49.00", "1"}, K{CellKind::Text, CellKind::Number, CellKind::Number}).value();
  EXPECT_TRUE(h.starts_with("v2:"));
  EXPECT_EQ(h.size(), 19u);

  // The same row in a file whose columns moved, with an empty column added.
  RowFingerprint moved({"", "ORDER", "price", "title"});
  EXPECT_EQ(moved.hash(V{"", "1", "49", "Tee"}, K{CellKind::Text, CellKind::Number, CellKind::Number, CellKind::Text}),
            h);
  // A cell left out at the end of a short row is empty.
  RowFingerprint extra({"title", "price", "ORDER", "notes"});
  EXPECT_EQ(extra.hash(V{"Tee", "49", "1"}, K{CellKind::Text, CellKind::Number, CellKind::Number, CellKind::Text}), h);

  // What differs in value differs: another amount, a cell filled in, a name changed, text padded.
  K kinds{CellKind::Text, CellKind::Number, CellKind::Number};
  EXPECT_NE(file.hash(V{"Tee", "49.01", "1"}, kinds), h);
  EXPECT_NE(extra.hash(V{"Tee", "49", "1", "x"}, K{CellKind::Text, CellKind::Number, CellKind::Number, CellKind::Text}),
            h);
  EXPECT_NE(RowFingerprint({"name", "price", "ORDER"}).hash(V{"Tee", "49", "1"}, kinds), h);
  EXPECT_NE(file.hash(V{"Tee ", "49", "1"}, kinds), h);
}
