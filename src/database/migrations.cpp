/*
 * Holds the schema steps as plain data, each with a version, a description and its SQL. Version 1
 * creates bulk_exports, 2 creates metaobject_labels and 3 drops bulk_exports again, so running
 * them in ascending order leaves only metaobject_labels.
 */
#include "database/migrations.hpp"

namespace velmorada::database {

const std::vector<Migration>& migrations() {
  // Built once, on the first call, which C++ makes thread-safe; later calls return the same
  // vector. The string views in it point at literals, so they stay valid for the whole program.
  static const std::vector<Migration> list{
      {1, "create bulk_exports table",
       "CREATE TABLE IF NOT EXISTS bulk_exports (\n"
       "  bulk_operation_id TEXT PRIMARY KEY,\n"
       "  store_id TEXT NOT NULL,\n"
       "  shopify_filter_query TEXT NOT NULL,\n"
       "  columns_json TEXT NOT NULL,\n"
       "  created_at INTEGER NOT NULL\n"
       ");\n"
       "CREATE INDEX IF NOT EXISTS bulk_exports_store_idx ON bulk_exports (store_id);\n",
       Migration::Kind::Up},
      {2, "create metaobject_labels cache table",
       "CREATE TABLE IF NOT EXISTS metaobject_labels (\n"
       "  store_id TEXT NOT NULL,\n"
       "  gid TEXT NOT NULL,\n"
       "  definition_type TEXT NOT NULL,\n"
       "  display_name TEXT NOT NULL,\n"
       "  handle TEXT,\n"
       "  fetched_at INTEGER NOT NULL,\n"
       "  PRIMARY KEY (store_id, gid)\n"
       ");\n"
       "CREATE INDEX IF NOT EXISTS metaobject_labels_type_idx ON metaobject_labels (store_id, definition_type);\n"
       "CREATE INDEX IF NOT EXISTS metaobject_labels_label_idx ON metaobject_labels (store_id, definition_type, "
       "display_name);\n",
       Migration::Kind::Up},
      {3, "drop bulk_exports table (column mapping now in @meta)", "DROP TABLE IF EXISTS bulk_exports;\n",
       Migration::Kind::Up},
  };
  return list;
}

}  // namespace velmorada::database
