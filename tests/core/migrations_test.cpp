// The three schema migrations, applied in order to real SQLite databases.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "database/migrations.hpp"
#include "support/temp_dir.hpp"

namespace {

std::set<std::string> schema_objects(sqlite3* db) {
  std::set<std::string> out;
  sqlite3_stmt* st = nullptr;
  // The type is put before the name so that a table and an index stay distinct in the set. Names
  // starting with sqlite_ are left out because SQLite makes such objects itself, for instance the
  // automatic index behind a primary key.
  sqlite3_prepare_v2(db, "SELECT type || ':' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", -1, &st,
                     nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) out.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  // The statement must be finalised before the connection is closed, or sqlite3_close reports the
  // database as busy.
  sqlite3_finalize(st);
  return out;
}

void apply(sqlite3* db, const velmorada::database::Migration& m) {
  char* err = nullptr;
  // The copy into a std::string supplies the terminating NUL that sqlite3_exec needs. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_EQ(sqlite3_exec(db, std::string(m.sql).c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
}

}  // namespace

TEST(Migrations, AreVersionedInOrderAndRegisteredForTheAppDatabase) {
  const auto& list = velmorada::database::migrations();
  // This is an ASSERT because the lines below index the list up to 2.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].description, "create bulk_exports table");
  EXPECT_EQ(list[1].description, "create metaobject_labels cache table");
  EXPECT_EQ(list[2].description, "drop bulk_exports table (column mapping now in @meta)");
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].version, static_cast<std::int64_t>(i + 1));
  EXPECT_EQ(velmorada::database::kDatabaseUrl, "sqlite:velmorada.db");
}

TEST(Migrations, LeaveOnlyTheLabelCacheWithItsIndexes) {
  velmorada::testing::TempDir dir;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() / "v.db").c_str(), &db), SQLITE_OK);
  apply(db, velmorada::database::migrations()[0]);
  // The index is looked for after the first migration so that its absence at the end proves the
  // third one removed it.
  EXPECT_TRUE(schema_objects(db).contains("index:bulk_exports_store_idx"));
  apply(db, velmorada::database::migrations()[1]);
  apply(db, velmorada::database::migrations()[2]);
  EXPECT_EQ(schema_objects(db), (std::set<std::string>{"table:metaobject_labels", "index:metaobject_labels_type_idx",
                                                       "index:metaobject_labels_label_idx"}));
  // The label table accepts a row with a null handle and refuses a second row for the same store and id.
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, "INSERT INTO metaobject_labels VALUES ('s','gid://shopify/Metaobject/1','t','Red',NULL,1)",
                         nullptr, nullptr, &err),
            SQLITE_OK);
  // Only the store and the id repeat the first row; the other values differ, so the refusal can
  // only come from those two columns together.
  EXPECT_NE(sqlite3_exec(db, "INSERT INTO metaobject_labels VALUES ('s','gid://shopify/Metaobject/1','t','Blue','b',2)",
                         nullptr, nullptr, &err),
            SQLITE_OK);
  sqlite3_free(err);
  sqlite3_close(db);
}
