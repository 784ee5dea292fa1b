// The row fingerprint is a contract with the import planners: these values are fixed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <openssl/sha.h>

#include "csv/row_hash.hpp"
#include "csv/sha256_lanes.hpp"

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

// A CR, alone or before an LF, at every place of cells of every length around the word sizes the
// short cells are read in: only a CR LF becomes an LF, and every other byte stays where it was.
TEST(RowHashSecondForm, CarriageReturnsAtEveryPlaceOfACell) {
  for (std::size_t length = 1; length <= 40; ++length)
    for (std::size_t at = 0; at < length; ++at)
      for (bool before_lf : {false, true}) {
        std::string cell;
        for (std::size_t i = 0; i < length; ++i) cell += static_cast<char>('a' + i % 26);
        cell[at] = '\r';
        if (before_lf && at + 1 < length) cell[at + 1] = '\n';
        std::string read = cell;
        if (before_lf && at + 1 < length) read.erase(at, 1);
        EXPECT_EQ(canonical_cell(cell, CellKind::Text), read) << length << " bytes, CR at " << at;
      }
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

namespace {

std::string hex_of(const unsigned char* md, std::size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += kHex[md[i] >> 4];
    s += kHex[md[i] & 0x0F];
  }
  return s;
}

// Texts of every length around the block and padding edges (55/56 bytes leave room for the
// length in the last block or not, 64 is one whole block), of distinct bytes, high ones included.
std::vector<std::string> edge_texts() {
  std::vector<std::string> texts;
  for (std::size_t n : {0, 1, 3, 54, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 200, 1000}) {
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += static_cast<char>((i * 37 + n) & 0xFF);
    texts.push_back(t);
  }
  return texts;
}

}  // namespace

TEST(Sha256Lanes, EachLaneIsTheTextsDigest) {
  using namespace velmorada::csv;
  // Every form this processor runs: known digests, then every group size with texts of mixed
  // lengths side by side, so lanes end at different blocks and idle lanes follow the used ones.
  const std::vector<std::pair<std::string_view, std::string_view>> known = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  const std::vector<std::string> edges = edge_texts();
  bool any = false;
  const std::pair<Sha256Form, const char*> forms[] = {
      {Sha256Form::Avx2, "AVX2"}, {Sha256Form::Avx512, "AVX-512"}, {Sha256Form::ShaNi, "SHA instructions"}};
  for (const auto& [form, name] : forms) {
    if (!sha256_form_supported(form)) continue;
    any = true;
    SCOPED_TRACE(name);
    std::vector<std::string_view> texts;
    for (const auto& [text, digest] : known) texts.push_back(text);
    std::vector<Sha256Digest> digests(texts.size());
    sha256_lanes(texts, digests, form);
    for (std::size_t i = 0; i < known.size(); ++i) EXPECT_EQ(hex_of(digests[i].data(), 32), known[i].second);

    for (std::size_t group = 1; group <= kSha256Lanes; ++group)
      for (std::size_t first = 0; first < edges.size(); ++first) {
        std::vector<std::string_view> lane_texts;
        for (std::size_t l = 0; l < group; ++l) lane_texts.push_back(edges[(first + 5 * l) % edges.size()]);
        std::vector<Sha256Digest> lane_digests(group);
        sha256_lanes(lane_texts, lane_digests, form);
        for (std::size_t l = 0; l < group; ++l) {
          unsigned char md[SHA256_DIGEST_LENGTH];
          SHA256(reinterpret_cast<const unsigned char*>(lane_texts[l].data()), lane_texts[l].size(), md);
          EXPECT_EQ(hex_of(lane_digests[l].data(), 32), hex_of(md, 32))
              << "group of " << group << ", lane " << l << ", " << lane_texts[l].size() << " bytes";
        }
      }
  }
  if (!any) GTEST_SKIP() << "none of the forms runs here";
}

TEST(RowHashSecondForm, ABatchWritesTheDigitsEachRowHashesTo) {
  using namespace velmorada::csv;
  // More rows than one pass of lanes takes, of very different lengths, each written as a CSV
  // line with placeholder digits between other text: every line gets its own row's hash, in its
  // own place, and the text around it stays.
  RowFingerprint columns({"title", "body", "price", "ORDER"});
  const std::vector<CellKind> kinds{CellKind::Text, CellKind::Text, CellKind::Number, CellKind::Number};
  const std::vector<std::string> edges = edge_texts();
  std::vector<std::vector<std::string_view>> rows;
  for (std::size_t i = 0; i < 2 * edges.size(); ++i)
    rows.push_back({i % 3 ? std::string_view("Tee") : std::string_view(), edges[(7 * i) % edges.size()],
                    i % 2 ? "10.00" : "9.5", i % 4 ? "" : "3"});
  RowHashBatch batch;
  std::string text, expected;
  for (const auto& row : rows) {
    const std::size_t from = batch.text().size();
    columns.append_text(row, kinds, batch.text());
    text += "row,v2:";
    batch.add(from, text.size());
    text += "0000000000000000,UPDATE\n";
    expected += "row," + columns.hash(row, kinds).value() + ",UPDATE\n";
  }
  ASSERT_TRUE(batch.write_into(text));
  EXPECT_EQ(text, expected);
  EXPECT_TRUE(batch.empty());
  EXPECT_TRUE(batch.text().empty());
}
