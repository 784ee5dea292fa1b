/*
 * Loads one store's id-to-label rows from a local SQLite database and puts those labels in place
 * of ids in cells. `load_label_map` opens the database and runs the query, turning a failure of
 * either into a warning and an empty map. `index_of` prepares that map for a `Substituter`, which
 * asks its main index before the additional one. Text it rewrites lies in the caller's scratch, so
 * the result is a view to be used while cell, indexes and scratch last.
 */
#include "download/metaobject_cache.hpp"

#include <sqlite3.h>

#include <vector>

#include <fmt/format.h>

#include "download/json_text.hpp"
#include "log/log.hpp"
#include "wire/json_write.hpp"
#include "wire/percent.hpp"
#include "wire/trim.hpp"

namespace velmorada::download {
namespace {

using wire::JValue;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

std::string sqlite_error(sqlite3* db, int code) {
  return fmt::format("(code: {}) {}", code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

// The text of a column when it holds text; none for NULL or any other type.
std::optional<std::string_view> text_column(sqlite3_stmt* st, int col) {
  if (sqlite3_column_type(st, col) != SQLITE_TEXT) return std::nullopt;
  // The text is fetched before its length because SQLite may convert the value on the first call.
  // The view holds only until the statement steps again or is finalized.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
}

// Fills `labels` from the query's rows; the SQL layer's message when the query fails.
Result<void> read_rows(sqlite3* db, std::string_view store_id, LabelMap& labels) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, kLabelQuery.data(), static_cast<int>(kLabelQuery.size()), &raw, nullptr);
  // Owned before the code is checked, so every return below finalizes the statement.
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> st(raw);
  if (rc != SQLITE_OK) return fail(sqlite_error(db, rc));
  rc = sqlite3_bind_text(st.get(), 1, store_id.data(), static_cast<int>(store_id.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) return fail(sqlite_error(db, rc));
  struct Row {
    std::string gid;
    std::string label;
  };
  // Rows are copied here first, and `labels` is filled only after the query has run to its end, so
  // a failure midway adds nothing to it.
  std::vector<Row> rows;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    // gid and display_name are NOT NULL TEXT in the schema; a row a foreign writer left otherwise is skipped.
    auto gid = text_column(st.get(), 0);
    auto display = text_column(st.get(), 1);
    if (!gid || !display) continue;
    if (auto label = label_of(*display, text_column(st.get(), 2)))
      rows.push_back({std::string(*gid), std::string(*label)});
  }
  if (rc != SQLITE_DONE) return fail(sqlite_error(db, rc));
  labels.reserve(rows.size());
  for (auto& r : rows) labels.insert_or_assign(std::move(r.gid), std::move(r.label));
  return {};
}

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

void DatabaseCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

// Slashes stay as separators and other special bytes are escaped: "/a b" becomes
// "file:/a%20b?mode=ro".
std::string read_only_uri(const std::string& path) {
  std::string out = "file:";
  for (unsigned char c : path) {
    if (unreserved(c)) out += static_cast<char>(c);
    else wire::append_percent_escape(out, c);
  }
  out += "?mode=ro";
  return out;
}

Result<Database> open_database(const std::filesystem::path& data_dir) {
  std::string uri = read_only_uri((data_dir / kDatabaseFile).string());
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
  // Owned before the check, since SQLite usually hands back a handle even when opening fails, and
  // that one must be closed too.
  Database db(raw);
  if (rc != SQLITE_OK) return fail(sqlite_error(raw, rc));
  // A locked database is retried for up to 30 seconds before a query fails.
  sqlite3_busy_timeout(db.get(), 30'000);
  return db;
}

std::optional<std::string_view> label_of(std::string_view display_name, std::optional<std::string_view> handle) {
  if (!display_name.empty()) return display_name;
  if (handle && !handle->empty()) return *handle;
  return std::nullopt;
}

LabelMap load_label_map(const Result<std::filesystem::path>& data_dir, std::string_view store_id) {
  LabelMap labels;
  auto db = data_dir ? open_database(*data_dir) : std::unexpected(data_dir.error());
  if (!db) {
    log::warn(kCacheTarget, "metaobject cache pool open failed; substitution disabled",
              {{"error", log::quoted(db.error().display())}});
    return labels;
  }
  if (auto read = read_rows(db->get(), store_id, labels); !read) {
    log::warn(kCacheTarget, "metaobject_labels query failed; substitution disabled",
              {{"error", log::quoted(read.error().display())}});
    return LabelMap{};
  }
  log::debug(kCacheTarget, "loaded metaobject label map",
             {{"count", std::to_string(labels.size())}, {"store_id", log::quoted(store_id)}});
  return labels;
}

LabelIndex index_of(const LabelMap& labels) {
  LabelIndex index(labels.size());
  for (const auto& [gid, label] : labels) index.add(gid, label);
  return index;
}

std::optional<std::string_view> Substituter::find(std::string_view gid) const {
  if (auto label = labels_.find(gid)) return label;
  return more_ ? more_->find(gid) : std::nullopt;
}

std::string_view Substituter::apply(std::string_view cell, download::CellScratch& scratch) {
  if (labels_.empty() && (!more_ || more_->empty())) return cell;
  std::string_view t = wire::trim_view(cell);
  if (t.empty()) return cell;
  constexpr std::string_view kGidPrefix = "gid://shopify/";
  if (t.size() >= kGidPrefix.size() && t.starts_with(kGidPrefix)) {
    // The trimmed text is looked up, but without a label the cell goes back with its original
    // spaces.
    return find(t).value_or(cell);
  }
  if (t.front() != '[') return cell;
  arena_.reset();
  auto parsed = parser_.parse(t, arena_);
  if (!parsed || !(*parsed)->is_array()) return cell;
  std::string& out = scratch.next();
  out += '[';
  bool first = true;
  for (const JValue& e : (*parsed)->array()) {
    if (!first) out += ',';
    first = false;
    if (e.is_string()) {
      if (auto label = find(e.string())) {
        wire::append_json_string(out, *label);
        continue;
      }
    }
    download::append_compact_json(out, e);
  }
  out += ']';
  return out;
}

std::string substitute_labels(std::string_view cell, const LabelMap& labels) {
  const LabelIndex index = index_of(labels);
  Substituter sub(index);
  download::CellScratch scratch;
  // Copied into a string because the view may point into the index or scratch, which end with this
  // call.
  return std::string(sub.apply(cell, scratch));
}

}  // namespace velmorada::download
