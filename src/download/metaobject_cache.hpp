#pragma once
// Metaobject labels for export cells: the labels cached locally per store (the table
// `metaobject_labels` of velmorada.db, only ever read, read-only), and the substitution that
// writes a label in place of a metaobject id in a metafield cell, so the user edits names rather
// than ids.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "download/cell_text.hpp"
#include "download/label_index.hpp"
#include "error/error.hpp"
#include "wire/arena.hpp"
#include "wire/json_parser.hpp"

struct sqlite3;

namespace velmorada::download {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// Metaobject id (the exact text of a cell) -> label.
using LabelMap = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

inline constexpr std::string_view kCacheTarget = "velmorada_lib::metaobject_cache";
inline constexpr std::string_view kDatabaseFile = "velmorada.db";
inline constexpr std::string_view kLabelQuery =
    "SELECT gid, display_name, handle\n           FROM metaobject_labels\n          WHERE store_id = ?1";

struct DatabaseCloser {
  void operator()(sqlite3* db) const;
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

// The URI that opens `path` read only; the path is percent-encoded, so no character of it can
// add URI parameters of its own.
std::string read_only_uri(const std::string& path);

// Opens velmorada.db in `data_dir`, the per-application data directory, read only (never creating it).
Result<Database> open_database(const std::filesystem::path& data_dir);

// The cached labels of one store, from the database in `data_dir` (or why the application has no
// data directory). Never fails: an unreadable cache, or none, is an empty map and a warning.
LabelMap load_label_map(const Result<std::filesystem::path>& data_dir, std::string_view store_id);

// The label of a row or an answer: the display name when not empty, else the handle when not empty.
std::optional<std::string_view> label_of(std::string_view display_name, std::optional<std::string_view> handle);

// A cell holding one metaobject id becomes its label; a cell holding a JSON list has every element
// that is an id with a label replaced (and is written back as compact JSON). Anything else, and
// every cell while the map is empty, passes through unchanged.
std::string substitute_labels(std::string_view cell, const LabelMap& labels);

// The index the rows find the labels of `labels` by.
LabelIndex index_of(const LabelMap& labels);

// The same for the row writers, without a copy for cells that stay unchanged.
class Substituter {
 public:
  // `more`, when given, holds labels that `labels` lacks.
  explicit Substituter(const LabelIndex& labels, const LabelIndex* more = nullptr) : labels_(labels), more_(more) {}
  std::string_view apply(std::string_view cell, download::CellScratch& scratch);

 private:
  std::optional<std::string_view> find(std::string_view gid) const;

  const LabelIndex& labels_;
  const LabelIndex* more_;
  wire::JsonParser parser_;
  wire::Arena arena_{4096};
};

}  // namespace velmorada::download
