#pragma once
// Regroups the lines of a result file into records: a top-level line starts a record, the child
// lines after it (those with a string "__parentId") join it, and a record is written out as rows
// once the next top-level line shows it is complete. Only the current record is held in memory.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "download/collection_rows.hpp"
#include "download/product_rows.hpp"
#include "download/record.hpp"
#include "download/row_sink.hpp"
#include "error/error.hpp"
#include "wire/arena.hpp"
#include "wire/json_parser.hpp"

namespace velmorada::download {

using wire::Arena;
using wire::JsonParser;
using wire::JValue;

// The message of the error for a line that is not one JSON value; the caller names the line.
inline constexpr std::string_view kUnreadableLine = "unreadable line";
// The message of the error for a child line whose parent is not the record it follows.
inline constexpr std::string_view kChildWithoutParent = "child line without its parent";

// How the records of one download become rows.
struct RowLayout {
  bool collection_mode = false;
  std::vector<ProductColumn> product_columns;
  std::vector<CollectionColumn> collection_columns;
};

// What the DEBUG summary of a download says about its child lines: how many were attached per
// type name, and how many orphans were skipped.
class LineCounts {
 public:
  void child(std::string_view type_name);
  void orphan() { ++orphans_; }
  // Adds the counts of lines that come after these in the file.
  void add(const LineCounts& later);
  // One DEBUG event; each line has its own event only at TRACE, so a large file never turns into
  // a log of its size.
  void log() const;

 private:
  std::vector<std::pair<std::string, std::uint64_t>> children_;  // few type names, in first-seen order
  std::uint64_t orphans_ = 0;
};

// The record being assembled, carried from line to line.
class CurrentParent {
 public:
  bool has_parent() const { return has_parent_; }

  // One trimmed, non-empty line, whose text stays until its record is written. Answers the rows
  // written because the line completed a record.
  RowsResult handle_line(std::string_view line, const RowLayout& layout, RowSink& sink);
  // After the last line: writes the record still being assembled, if any.
  RowsResult finish(const RowLayout& layout, RowSink& sink);
  // Drops the record being assembled, for a fresh start at another record's first line.
  void reset();
  // The counts of the lines handled since the last call.
  LineCounts take_counts() { return std::exchange(counts_, {}); }

 private:
  RowsResult flush(const RowLayout& layout, RowSink& sink);
  // Parses the line into `arena`. The value refers to the line's text, so the lines of a record
  // must stay until it is written (they do: a chunk holds whole records).
  Result<const JValue*> parse_into(Arena& arena, std::string_view line);

  // The current record lives in arenas_[current_]; a new top-level line is parsed into the other
  // one, so the finished record can be written and dropped while the new one is kept.
  Arena arenas_[2];
  int current_ = 0;
  JsonParser parser_;
  // The record being assembled when has_parent_; one Record serves them all, for its room.
  Record parent_{&JValue::null_value()};
  bool has_parent_ = false;
  LineCounts counts_;
};

}  // namespace velmorada::download
