// The local label cache (a real SQLite file, opened read only) and label substitution in cells.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/migrations.hpp"
#include "download/metaobject_cache.hpp"
#include "support/temp_dir.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using download::LabelMap;

namespace {

// A velmorada.db as the application's migrations would leave it, with the given statements run after.
void make_database(const std::filesystem::path& file, const std::string& extra_sql, bool with_schema = true) {
  sqlite3* db = nullptr;
  // A failed ASSERT returns from this helper only, so the calling test runs on with a missing or
  // half-filled database and its own checks fail too. SQLite creates a missing file here but not a
  // missing directory, so the parent must already exist.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  std::string sql;
  // The added ";\n" ends each migration, so one written without a final semicolon does not run
  // into the next.
  if (with_schema)
    for (const auto& m : database::migrations()) sql += std::string(m.sql) + ";\n";
  sql += extra_sql;
  char* err = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // Closed before the test reads, so the code under test works through a connection of its own on
  // a finished file.
  sqlite3_close(db);
}

}  // namespace

TEST(LabelCache, LoadsOneStoresLabels) {
  velmorada::testing::TempDir dir;
  velmorada::testing::TestApp app;
  app.data_dir = dir.path();
  // Each row is one case of choosing a label. The display name "Red" is used as it is, and an
  // empty one gives way to "blue-handle". Rows 3 and 4 have an empty name with an empty or NULL
  // handle, so they yield no entry. In the last row the doubled quotes are SQL escapes, and the
  // stored id is s1' OR '1'='1.
  make_database(
      dir.path() / "velmorada.db",
      "INSERT INTO metaobject_labels VALUES ('s1','gid://shopify/Metaobject/1','color','Red',NULL,1);"
      "INSERT INTO metaobject_labels VALUES ('s1','gid://shopify/Metaobject/2','color','','blue-handle',1);"
      "INSERT INTO metaobject_labels VALUES ('s1','gid://shopify/Metaobject/3','color','','',1);"
      "INSERT INTO metaobject_labels VALUES ('s1','gid://shopify/Metaobject/4','color','',NULL,1);"
      "INSERT INTO metaobject_labels VALUES ('s2','gid://shopify/Metaobject/5','color','Other store',NULL,1);"
      "INSERT INTO metaobject_labels VALUES ('','gid://shopify/Metaobject/6','color','No store',NULL,1);"
      "INSERT INTO metaobject_labels VALUES ('s1'' OR ''1''=''1','gid://shopify/Metaobject/7','c','Quoted',NULL,1);");

  EXPECT_EQ(download::load_label_map(app.app_data_dir(), "s1"),
            (LabelMap{{"gid://shopify/Metaobject/1", "Red"}, {"gid://shopify/Metaobject/2", "blue-handle"}}));
  // An empty store id is matched like any other value: it finds the row stored under '' and does
  // not stand for all stores.
  EXPECT_EQ(download::load_label_map(app.app_data_dir(), ""), (LabelMap{{"gid://shopify/Metaobject/6", "No store"}}));
  // The store id is a bound value, never part of the statement.
  EXPECT_EQ(download::load_label_map(app.app_data_dir(), "s1' OR '1'='1"),
            (LabelMap{{"gid://shopify/Metaobject/7", "Quoted"}}));
  // The store id is compared exactly, without trimming, so a leading space matches no row.
  EXPECT_TRUE(download::load_label_map(app.app_data_dir(), " s1").empty());
}

TEST(LabelCache, UnreadableCacheIsEmpty) {
  velmorada::testing::TempDir dir;
  velmorada::testing::TestApp app;
  app.data_dir = dir.path() / "nothing-here";
  EXPECT_TRUE(download::load_label_map(app.app_data_dir(), "s1").empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "nothing-here" / "velmorada.db"));  // never created

  // Now the directory exists, so an open that may create files would leave a new database here.
  // The check after the load would catch that.
  app.data_dir = dir.path();
  EXPECT_TRUE(download::load_label_map(app.app_data_dir(), "s1").empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "velmorada.db"));

  make_database(dir.path() / "velmorada.db", "CREATE TABLE other (x TEXT);", false);  // no label table
  // The open succeeds on this file, which shows that the empty map below comes from the missing
  // table and not from a failed open.
  auto opened = download::open_database(dir.path());
  EXPECT_TRUE(opened.has_value());
  EXPECT_TRUE(download::load_label_map(app.app_data_dir(), "s1").empty());
}

TEST(LabelCache, ReadOnlyUriEscapesThePath) {
  EXPECT_EQ(download::read_only_uri("/home/u/.local/share/app/velmorada.db"),
            "file:/home/u/.local/share/app/velmorada.db?mode=ro");
  // A path character that would start URI parameters cannot add any.
  EXPECT_EQ(download::read_only_uri("/tmp/a?mode=rwc#x%/velmorada.db"),
            "file:/tmp/a%3Fmode%3Drwc%23x%25/velmorada.db?mode=ro");

  velmorada::testing::TempDir dir;
  velmorada::testing::TestApp app;
  // The same escaping tried on a real file: left unescaped, the "?" would end the path inside the
  // URI and the database would not be found.
  app.data_dir = dir.path() / "odd ?name#%";
  std::filesystem::create_directories(app.data_dir);
  make_database(app.data_dir / "velmorada.db",
                "INSERT INTO metaobject_labels VALUES ('s','gid://shopify/Metaobject/1','t','Found',NULL,1);");
  EXPECT_EQ(download::load_label_map(app.app_data_dir(), "s"), (LabelMap{{"gid://shopify/Metaobject/1", "Found"}}));
}

TEST(LabelCache, SubstitutesLabelsInCells) {
  // Id 2 is left out on purpose, as the id without a label. Label 3 holds a two-byte UTF-8
  // character and quotes, which must be escaped again when written back into a list.
  const LabelMap red{{"gid://shopify/Metaobject/1", "Red"}, {"gid://shopify/Metaobject/3", "Caf\xC3\xA9 \"noir\""}};
  struct Case {
    std::string cell;
    std::string out;
  };
  // A cell that is one id is looked up without its outer blanks, but keeps them when no label is
  // found. A cell that parses as a list is written out anew: blanks go, 2.50 becomes 2.5 and
  // object keys are sorted. Only strings directly in the list are replaced, and only on an exact
  // match, so a padded or nested id stays. Text that does not parse is returned unchanged.
  const std::vector<Case> cases = {
      {"gid://shopify/Metaobject/1", "Red"},
      {"  gid://shopify/Metaobject/1 \n", "Red"},
      {"gid://shopify/Metaobject/2", "gid://shopify/Metaobject/2"},
      {" gid://shopify/Metaobject/2 ", " gid://shopify/Metaobject/2 "},
      {R"(["gid://shopify/Metaobject/1", "gid://shopify/Metaobject/2"])", R"(["Red","gid://shopify/Metaobject/2"])"},
      {R"(["gid://shopify/Metaobject/3"])", "[\"Caf\xC3\xA9 \\\"noir\\\"\"]"},
      {R"([" gid://shopify/Metaobject/1"])", R"([" gid://shopify/Metaobject/1"])"},
      {"[ ]", "[]"},
      {R"([1, 2.50, {"b":1,"a":null}, ["gid://shopify/Metaobject/1"]])",
       R"([1,2.5,{"a":null,"b":1},["gid://shopify/Metaobject/1"]])"},
      {"[not json", "[not json"},
      {"[1] trailing", "[1] trailing"},
      {"Red, Blue", "Red, Blue"},
      {"", ""},
      {"   ", "   "},
      {"gid://shopify/", "gid://shopify/"},
  };
  for (const auto& c : cases) EXPECT_EQ(download::substitute_labels(c.cell, red), c.out) << c.cell;
  // With no labels every cell passes through, lists with blanks included.
  for (const auto& c : cases) EXPECT_EQ(download::substitute_labels(c.cell, {}), c.cell);
}

// The rows' substitution with the store's answers beside the cache: the cache's label wins, an
// answer fills in what the cache lacks, and an empty cache still lets every answer through.
TEST(LabelCache, AnswersFillInWhatTheCacheLacks) {
  // The first id is in both the answers and some of the caches, the second only in the answers,
  // and id 3 in neither, so it must come out as it went in.
  const std::string one = "gid://shopify/Metaobject/1", two = "gid://shopify/Metaobject/2";
  const std::string rouge = "Rouge", blue = "Blue";
  download::LabelIndex answers;
  answers.add(one, rouge);
  answers.add(two, blue);
  struct Case {
    LabelMap cache;
    std::string cell;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{{one, "Red"}}, one, "Red"},
      {{{one, "Red"}}, two, "Blue"},
      {{{one, "Red"}},
       R"([")" + one + R"(",")" + two + R"(","gid://shopify/Metaobject/3"])",
       R"(["Red","Blue","gid://shopify/Metaobject/3"])"},
      {{}, one, "Rouge"},
      {{}, " " + two + " ", "Blue"},
      {{}, R"([")" + two + R"("])", R"(["Blue"])"},
      {{}, "gid://shopify/Metaobject/3", "gid://shopify/Metaobject/3"},
  };
  for (const auto& c : cases) {
    const download::LabelIndex cached = download::index_of(c.cache);
    // The answers go in by pointer, so they must outlive the substituter. Building it and the
    // scratch space anew for each case keeps one case's state out of the next.
    download::Substituter sub(cached, &answers);
    download::CellScratch scratch;
    // The cache size is printed because the same cell occurs with and without a cached label: the
    // first id gives "Red" with one entry cached and "Rouge" with none.
    EXPECT_EQ(sub.apply(c.cell, scratch), c.out) << c.cell << " with " << c.cache.size() << " cached";
  }
}
