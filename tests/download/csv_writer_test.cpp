// The export CSV dialect, byte for byte, and a round trip through a real CSV reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "csv/export_layout.hpp"
#include "csv/writer.hpp"
#include "support/temp_dir.hpp"
#include "wire/json_read.hpp"

using velmorada::csv::Writer;
using velmorada::testing::TempDir;

namespace {

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

void write_all(Writer& w, const std::vector<std::vector<std::string>>& records) {
  for (const auto& r : records) {
    std::vector<std::string_view> fields(r.begin(), r.end());
    ASSERT_TRUE(w.write_record(fields).has_value());
  }
}

}  // namespace

TEST(CsvWriter, QuotesOnlyWhatNeedsIt) {
  struct Case {
    std::string cell;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"", ""},
      {"   ", "   "},
      {" lead and trail ", " lead and trail "},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"cr\rhere", "\"cr\rhere\""},
      {"[\"a\",\"b\"]", "\"[\"\"a\"\",\"\"b\"\"]\""},
      {"caf\xC3\xA9;tab\there", "caf\xC3\xA9;tab\there"},
      {"'single'", "'single'"},
      {"\"", "\"\"\"\""},
      {"ends with \"\"", "\"ends with \"\"\"\"\""},
      {"\"a long cell that needs quotes, from its first byte to its last\"",
       "\"\"\"a long cell that needs quotes, from its first byte to its last\"\"\""},
  };
  for (const auto& c : cases) {
    std::string out;
    Writer::append_field(out, c.cell);
    EXPECT_EQ(out, c.written) << c.cell;
  }
}

// Each byte that makes a field need quotes, at every place of cells of every length around the
// sizes cells are looked at in (words, and blocks of sixteen with a last one that overlaps): the
// field is quoted, whatever place the byte has, and every other byte stays where it was.
TEST(CsvWriter, AByteThatNeedsQuotesIsFoundAtEveryPlaceOfACell) {
  for (char special : {',', '"', '\n', '\r'})
    for (std::size_t length = 1; length <= 40; ++length)
      for (std::size_t at = 0; at < length; ++at) {
        std::string cell;
        for (std::size_t i = 0; i < length; ++i) cell += static_cast<char>('a' + i % 26);
        cell[at] = special;
        std::string written = "\"" + cell + "\"";
        if (special == '"') written.insert(at + 1, 1, '"');
        std::string out;
        Writer::append_field(out, cell);
        EXPECT_EQ(out, written) << length << " bytes, " << static_cast<int>(special) << " at " << at;
      }
}

// Cells of every length around the word sizes short cells are copied in, plain and ready-made
// CSV text alike, come out whole and in their places.
TEST(CsvWriter, CellsOfEveryLengthComeOutWhole) {
  std::vector<std::string> cells;
  std::string expected;
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string cell;
    for (std::size_t i = 0; i < length; ++i) cell += static_cast<char>('A' + (length + i) % 26);
    std::string field;
    Writer::append_field(field, cell);
    EXPECT_EQ(field, cell);
    expected += (length ? "," : "") + cell;
    cells.push_back(std::move(cell));
  }
  expected += '\n';
  const std::vector<std::string_view> fields(cells.begin(), cells.end());
  for (bool ready : {false, true}) {
    Writer w = Writer::in_memory(fields.size());
    const std::vector<std::uint8_t> as_csv(fields.size(), ready ? 1 : 0);
    ASSERT_TRUE(w.write_record(fields, as_csv).has_value());
    EXPECT_EQ(w.take_text(), expected) << (ready ? "ready-made" : "plain");
  }
}

// CSV text given for several fields at once goes in as it is and counts as those fields: a record
// is refused when the fields it stands for are not as many as the first record's.
TEST(CsvWriter, ReadyTextCountsAsTheFieldsItHolds) {
  Writer w = Writer::in_memory(0);
  const std::vector<std::string_view> plain = {"a", "b,c", "d", "e"};
  ASSERT_TRUE(w.write_record(plain).has_value());
  const std::vector<std::string_view> joined = {"a,\"b,c\",d", "e"};
  ASSERT_TRUE(w.write_record(joined, std::vector<std::uint8_t>{3, 0}).has_value());
  const std::vector<std::string_view> middle = {"x", "y,z", "w"};
  ASSERT_TRUE(w.write_record(middle, std::vector<std::uint8_t>{0, 2}).has_value());
  const std::vector<std::string_view> three = {"x", "y,z"};
  auto bad = w.write_record(three, std::vector<std::uint8_t>{1, 2});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().display(), "found record with 3 fields, but the previous record has 4 fields");
  EXPECT_EQ(w.take_text(), "a,\"b,c\",d,e\na,\"b,c\",d,e\nx,y,z,w\n");
}

TEST(CsvWriter, RecordsEndWithLfAndKeepTheirLength) {
  TempDir dir;
  auto path = dir.path() / "out.csv";
  {
    auto w = Writer::create(path);
    ASSERT_TRUE(w.has_value());
    write_all(*w, {{"a", "b"}, {"", "x,y"}});
    std::vector<std::string_view> short_record{"only one"};
    auto bad = w->write_record(short_record);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().display(), "found record with 1 fields, but the previous record has 2 fields");
    ASSERT_TRUE(w->flush().has_value());
  }
  EXPECT_EQ(read_file(path), "a,b\n,\"x,y\"\n");
}

TEST(CsvWriter, CreateTruncatesAndReportsTheSystemError) {
  TempDir dir;
  auto path = dir.path() / "out.csv";
  { std::ofstream(path) << "old content that must go\n"; }
  {
    auto w = Writer::create(path);
    ASSERT_TRUE(w.has_value());
    write_all(*w, {{"h"}});
  }  // released without flush(): what was buffered still reaches the file
  EXPECT_EQ(read_file(path), "h\n");

  auto missing = Writer::create(dir.path() / "no-such-dir" / "out.csv");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(), "No such file or directory (os error 2)");
}

TEST(CsvWriter, WriteErrorsAreReported) {
  // /dev/full accepts the open and fails every write.
  auto w = Writer::create("/dev/full");
  ASSERT_TRUE(w.has_value());
  std::vector<std::string_view> small{"x"};
  ASSERT_TRUE(w->write_record(small).has_value());  // still in the buffer
  auto f = w->flush();
  ASSERT_FALSE(f.has_value());
  EXPECT_EQ(f.error().display(), "No space left on device (os error 28)");
}

TEST(CsvWriter, ExportHeaderLayout) {
  using velmorada::csv::build_header;
  EXPECT_EQ(build_header({"handle", "title"}, false),
            (std::vector<std::string>{"handle", "title", "TYPE", "ORDER", "id", "COMMAND"}));
  EXPECT_EQ(build_header({"handle"}, true),
            (std::vector<std::string>{"handle", "TYPE", "ORDER", "id", "HASH", "COMMAND"}));
  EXPECT_EQ(build_header({}, false), (std::vector<std::string>{"TYPE", "ORDER", "id", "COMMAND"}));
  for (const char* meta : {"id", "HASH", "TYPE", "ORDER", "COMMAND", "__vid__", "__hash__"})
    EXPECT_TRUE(velmorada::csv::is_meta_header(meta)) << meta;
  for (const char* data : {"Id", "hash", "type", "handle", ""})
    EXPECT_FALSE(velmorada::csv::is_meta_header(data)) << data;
}

TEST(CsvWriter, AMarkedRecordTellsWhereItsHashCellWasWritten) {
  // A record after another, with cells before the hash that are quoted (and grow) or empty, and
  // one with a cell given as CSV text already: the answer is where the hash cell's text starts.
  using velmorada::csv::assemble_record;
  const std::string_view hash = "v2:0123456789abcdef";
  struct Case {
    std::vector<std::string_view> cells;
    std::vector<std::uint8_t> as_csv;
  };
  const std::vector<Case> cases = {
      {{"plain", "x"}, {}},
      {{"a,b", "say \"hi\"", ""}, {}},
      {{"\"ready, quoted\"", "line\nbreak"}, {1, 0}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> record;
    const std::size_t none = assemble_record(record, c.cells, "PRODUCT", "", "gid://shopify/Product/1", std::nullopt);
    EXPECT_EQ(none, record.size());
    const std::size_t index = assemble_record(record, c.cells, "PRODUCT", "2", "gid://shopify/Product/1", hash);
    ASSERT_LT(index, record.size());
    EXPECT_EQ(record[index], hash);
    Writer w = Writer::in_memory(record.size());
    ASSERT_TRUE(w.write_record(record, c.as_csv).has_value());
    const std::size_t before = w.text().size();
    auto at = w.write_record_marking(record, c.as_csv, index);
    ASSERT_TRUE(at.has_value());
    const std::string_view text(w.text().data(), w.text().size());
    EXPECT_GT(*at, before);
    EXPECT_EQ(text.substr(*at, hash.size() + 8), std::string(hash) + ",UPDATE\n");
  }
}

TEST(CsvWriter, RoundTripThroughPythonCsvReader) {
  const std::vector<std::vector<std::string>> records = {
      {"handle", "title", "tags", "TYPE", "ORDER", "id", "COMMAND"},
      {"shirt", "Shirt, blue", "[\"a\",\"b\"]", "PRODUCT", "", "gid://shopify/Product/1", "UPDATE"},
      {"  lead", "trail  ", "", "PRODUCT", "", "", "UPDATE"},
      {"multi\nline", "cr\r\nlf", "\"quoted\"", "PRODUCT_VARIANT", "1", "gid://shopify/ProductVariant/2", "UPDATE"},
      {"gr\xC3\xB6\xC3\x9F"
       "e",
       "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", "\t", "PRODUCT_VARIANT", "2", "x", "UPDATE"},
      {",", "\"", "\"\"", "", "", "", ""},
  };
  TempDir dir;
  auto path = dir.path() / "round.csv";
  {
    auto w = Writer::create(path);
    ASSERT_TRUE(w.has_value());
    write_all(*w, records);
    ASSERT_TRUE(w->flush().has_value());
  }
  std::string script = std::string(VELMORADA_SOURCE_DIR) + "/tests/download/read_csv.py";
  std::string out = run("python3 '" + script + "' '" + path.string() + "'");
  auto parsed = velmorada::wire::parse(out);
  ASSERT_TRUE(parsed.has_value()) << out;
  std::vector<std::vector<std::string>> back;
  for (const auto& row : *parsed) back.push_back(row.get<std::vector<std::string>>());
  EXPECT_EQ(back, records);
}
