// Small result files, one per kind of record, downloaded end to end through the fake Admin API;
// each must give exactly the CSV beside it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <set>

#include "csv/row_hash.hpp"
#include "download/download_harness.hpp"

using namespace velmorada;
using namespace velmorada::testing;

namespace {

struct FixtureCase {
  const char* name;
  bool include_variants;
  std::optional<std::string> resource_type;
  std::uint64_t rows;
};

void run_fixture(const FixtureCase& c) {
  SCOPED_TRACE(c.name);
  DownloadRun d;
  d.live["gid://shopify/Metaobject/2"] = {{"displayName", "Blue"}, {"handle", "blue"}};
  d.live["gid://shopify/Metaobject/9"] = {{"displayName", ""}, {"handle", "Summer season"}};
  std::string expected = read_text(fixture(std::string(c.name) + ".csv"));
  bool hash = expected.substr(0, expected.find('\n')).find(",HASH,") != std::string::npos;
  d.job(data_columns_of(expected), c.include_variants, hash, c.resource_type);
  auto r = d.run(d.serve(read_text(fixture(std::string(c.name) + ".jsonl"))));
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.value(), c.rows);
  EXPECT_EQ(read_text(d.dest()), expected);
}

// The file's records as Python's csv module reads them back (read_csv.py), as JSON text: a second
// CSV reader, so a quoting fault cannot hide behind our own reader's matching one.
std::string read_back_with_python(const std::filesystem::path& csv) {
  const std::string script = std::string(VELMORADA_SOURCE_DIR) + "/tests/download/read_csv.py";
  std::string out;
  FILE* p = popen(("python3 '" + script + "' '" + csv.string() + "'").c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "python3 could not be started";
    return "[]";
  }
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) {
    ADD_FAILURE() << out;
    return "[]";
  }
  return out;
}

}  // namespace

TEST(DownloadFixtures, ProductRows) {
  const FixtureCase cases[] = {
      {"product_many_variants", true, std::nullopt, 3},
      {"product_variant_rows", true, std::nullopt, 3},
      {"product_default_variant", true, std::nullopt, 1},
      {"product_one_variant_options", true, std::nullopt, 1},
      {"product_no_variants", false, std::nullopt, 2},
      {"product_media_children", true, std::nullopt, 2},
      {"reassembly_bad_input", true, std::nullopt, 6},
      // A resource type in other case is not a collection export.
      {"product_many_variants", true, "collection", 3},
  };
  for (const auto& c : cases) run_fixture(c);
}

TEST(DownloadFixtures, CollectionRows) {
  const FixtureCase cases[] = {
      {"collection_custom", false, "COLLECTION", 2},
      {"collection_smart", false, "COLLECTION", 2},
  };
  for (const auto& c : cases) run_fixture(c);
}

TEST(DownloadFixtures, MetaobjectLabelsFromCacheAndStore) {
  DownloadRun d;
  // The cached label of Metaobject/1; the store answers the others it knows.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((d.app->data_dir / "velmorada.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(
            db,
            "CREATE TABLE metaobject_labels (store_id TEXT NOT NULL, gid TEXT NOT NULL, definition_type "
            "TEXT NOT NULL, display_name TEXT NOT NULL, handle TEXT, fetched_at INTEGER NOT NULL, "
            "PRIMARY KEY (store_id, gid));"
            "INSERT INTO metaobject_labels VALUES ('store-1','gid://shopify/Metaobject/1','color','Red',NULL,0);"
            "INSERT INTO metaobject_labels VALUES ('store-2','gid://shopify/Metaobject/2','color','Wrong',NULL,0);",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
  }
  d.live["gid://shopify/Metaobject/2"] = {{"displayName", "Blue"}, {"handle", "blue"}};
  std::string expected = read_text(fixture("product_labels.csv"));
  d.job(data_columns_of(expected), true, false);
  auto r = d.run(d.serve(read_text(fixture("product_labels.jsonl"))));
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(read_text(d.dest()), expected);

  // Only the ids the cache lacks were asked for, in one request.
  auto asked = d.label_requests();
  ASSERT_EQ(asked.size(), 1u);
  std::set<std::string> gids;
  for (auto it = asked[0].variables.begin(); it != asked[0].variables.end(); ++it)
    gids.insert(it.value().get<std::string>());
  EXPECT_EQ(gids, (std::set<std::string>{"gid://shopify/Metaobject/2", "gid://shopify/Metaobject/404"}));

  auto notes = d.app->notifications();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title, "Download complete");
  EXPECT_EQ(notes[0].body,
            "1 row written to export.csv\n\u26a0 1 metaobject reference kept raw gids (token may lack the "
            "read_metaobjects scope)");
}

TEST(DownloadFixtures, PythonCsvReaderGetsTheCellsBack) {
  DownloadRun d;
  d.job({"handle", "title", "tags", "description"}, false, true);
  auto r = d.run(d.serve(
      R"({"id":"gid://shopify/Product/1","handle":" lead","title":"Mug, \"large\"\r\nline 2","tags":["a,b","c"],"descriptionHtml":"caf\u00e9 \u65e5\u672c"})"
      "\n"));
  ASSERT_TRUE(r.ok) << r.json;
  const std::string out = read_back_with_python(d.dest());
  Json rows = Json::parse(out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], Json::parse(R"(["handle","title","tags","description","TYPE","ORDER","id","HASH","COMMAND"])"));
  const std::vector<std::string> cells = {" lead", "Mug, \"large\"\r\nline 2", R"(["a,b","c"])",
                                          "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"};
  const std::vector<std::string_view> hashed = {cells[0], cells[1], cells[2], cells[3], ""};
  const std::vector<csv::CellKind> kinds(4, csv::CellKind::Text);
  std::string hash =
      csv::RowFingerprint({"handle", "title", "tags", "description", "ORDER"}).hash(hashed, kinds).value();
  EXPECT_EQ(rows[1], Json(std::vector<std::string>{cells[0], cells[1], cells[2], cells[3], "PRODUCT", "",
                                                   "gid://shopify/Product/1", hash, "UPDATE"}));
}

// The hash the export writes on each row is the second form over the cells a CSV reader gets back
// from the file, with the kinds the planners give them: the same whether a cell is a product's
// that every variant row shares (made once per product) or the row's own, and whatever the cell
// holds: quotes, commas, CR LF and a lone CR, nothing, numbers not in their plain form, booleans.
TEST(DownloadFixtures, EveryRowHashIsTheFingerprintOfTheCellsReadBack) {
  using csv::CellKind;
  struct Column {
    const char* header;
    CellKind kind;
  };
  const std::vector<Column> columns = {
      {"handle", CellKind::Text},
      {"title", CellKind::Text},
      {"description", CellKind::Text},
      {"tags", CellKind::Text},
      {"totalInventory", CellKind::Number},
      {"price", CellKind::Number},
      {"compareAtPrice", CellKind::Number},
      {"sku", CellKind::Text},
      {"taxable", CellKind::Boolean},
      {"metafields.custom.rating", CellKind::Number},
      {"variantMetafields.custom.pack", CellKind::Number},
  };
  const char* const result =
      R"({"id":"gid://shopify/Product/1","handle":"mug","title":"Mug, \"large\"\r\nline 2","descriptionHtml":"<p>A lone\rCR in a cell longer than two blocks of sixteen bytes</p>","tags":["a,b","c"],"totalInventory":"0040","hasOnlyDefaultVariant":false,"mf_custom_rating":{"value":"4.50","type":"number_decimal"}})"
      "\n"
      R"({"id":"gid://shopify/ProductVariant/11","sku":"M-\"1\"","price":"10.50","compareAtPrice":"012.00","taxable":true,"mf_custom_pack":{"value":"02","type":"number_integer"},"__parentId":"gid://shopify/Product/1"})"
      "\n"
      R"({"id":"gid://shopify/ProductVariant/12","sku":"","price":" 7 ","compareAtPrice":null,"taxable":false,"__parentId":"gid://shopify/Product/1"})"
      "\n"
      R"({"id":"gid://shopify/ProductVariant/13","sku":"M,3","price":"-0.50","compareAtPrice":"1e3","taxable":true,"mf_custom_pack":{"value":"x\r\ny","type":"single_line_text_field"},"__parentId":"gid://shopify/Product/1"})"
      "\n"
      R"({"id":"gid://shopify/Product/2","handle":"cap","title":"","descriptionHtml":"","tags":[],"totalInventory":3,"hasOnlyDefaultVariant":true,"mf_custom_rating":{"value":"5.0","type":"number_decimal"}})"
      "\n"
      R"({"id":"gid://shopify/ProductVariant/21","sku":"C\r\n1","price":"20.00","taxable":true,"mf_custom_pack":{"value":"1.0","type":"number_integer"},"__parentId":"gid://shopify/Product/2"})"
      "\n";
  std::vector<std::string> headers, names;
  std::vector<CellKind> kinds;
  for (const Column& c : columns) {
    headers.push_back(c.header);
    names.push_back(c.header);
    kinds.push_back(c.kind);
  }
  names.push_back("ORDER");
  kinds.push_back(CellKind::Number);
  DownloadRun d;
  d.job(headers, true, true);
  auto r = d.run(d.serve(result));
  ASSERT_TRUE(r.ok) << r.json;
  const std::string out = read_back_with_python(d.dest());
  const auto rows = Json::parse(out).get<std::vector<std::vector<std::string>>>();
  ASSERT_EQ(rows.size(), 6u);  // the header, the mug and its three variants, the cap
  const auto at = [&](const char* header) {
    return static_cast<std::size_t>(std::find(rows[0].begin(), rows[0].end(), header) - rows[0].begin());
  };
  const csv::RowFingerprint fingerprint(names);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    std::vector<std::string_view> cells(rows[i].begin(), rows[i].begin() + static_cast<std::ptrdiff_t>(columns.size()));
    cells.push_back(rows[i][at("ORDER")]);
    EXPECT_EQ(rows[i][at("HASH")], fingerprint.hash(cells, kinds).value()) << ::testing::PrintToString(rows[i]);
  }
  // The cells the hash would read otherwise are there as the result gave them.
  EXPECT_EQ(rows[1][at("title")], "Mug, \"large\"\r\nline 2");
  EXPECT_EQ(rows[2][at("title")], rows[1][at("title")]);
  EXPECT_EQ(rows[2][at("totalInventory")], "0040");
  EXPECT_EQ(rows[3][at("price")], " 7 ");
  EXPECT_EQ(rows[4][at("variantMetafields.custom.pack")], "x\r\ny");
}
