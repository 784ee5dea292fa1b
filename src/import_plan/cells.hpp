#pragma once
// How the import plans address a CSV: rows as the interface parsed them, cells by header position
// (a row shorter than the header reads as empty cells), header names matched exactly.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/trim.hpp"

namespace velmorada::import_plan {

// Cells are views into the command's arguments, which outlive the plan's computation: a large file
// has millions of cells, and none of them needs a copy of its own until it becomes part of a line.
using Row = std::vector<std::string_view>;
using Rows = std::vector<Row>;
using Headers = std::vector<std::string>;

// The cell as written (empty beyond the end of the row): what the row hash covers.
inline std::string_view raw_cell(const Row& row, std::size_t i) { return i < row.size() ? row[i] : std::string_view(); }
inline std::string_view raw_cell(const Row& row, std::optional<std::size_t> i) {
  return i ? raw_cell(row, *i) : std::string_view();
}

// The cell with Unicode white space removed at both ends: what the plans read.
inline std::string_view cell(const Row& row, std::size_t i) { return wire::trim_view(raw_cell(row, i)); }
inline std::string_view cell(const Row& row, std::optional<std::size_t> i) { return wire::trim_view(raw_cell(row, i)); }

// The columns the export appends after the data columns; never data themselves.
inline bool is_meta_column(std::string_view header) {
  return header == "id" || header == "TYPE" || header == "HASH" || header == "ORDER" || header == "COMMAND";
}

// The first header equal to `name` byte for byte.
inline std::optional<std::size_t> find_column(const Headers& headers, std::string_view name) {
  for (std::size_t i = 0; i < headers.size(); ++i)
    if (headers[i] == name) return i;
  return std::nullopt;
}

}  // namespace velmorada::import_plan
