/*
 * Checks and normalises single cells and words the messages that refuse them. The value functions
 * work on the cell text alone and do not trim it, so a surrounding space makes is_amount fail.
 */
#include "import_plan/typed_cells.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "wire/casing.hpp"
#include "wire/quoted.hpp"

namespace velmorada::import_plan {

std::optional<std::string> enum_value(std::string_view cell, std::span<const std::string_view> values) {
  std::string name(cell);
  for (char& c : name)
    if (c == ' ' || c == '-') c = '_';
  for (std::string_view v : values)
    if (wire::ascii_iequals(name, v)) return std::string(v);
  return std::nullopt;
}

std::string text_value(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  // Drops a CR only when an LF follows at once; a lone CR, also one at the very end, stays.
  for (std::size_t i = 0; i < cell.size(); ++i)
    if (cell[i] != '\r' || i + 1 == cell.size() || cell[i + 1] != '\n') out += cell[i];
  return out;
}

bool is_amount(std::string_view cell) {
  std::size_t point = cell.find('.');
  std::string_view whole = cell.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : cell.substr(point + 1);
  auto digits = [](std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; };
  // Digits are needed on both sides of a point: "12.50" and "7" pass, while ".5", "5." and "1.2.3"
  // do not.
  if (whole.empty() || !digits(whole)) return false;
  return point == std::string_view::npos || (!fraction.empty() && digits(fraction));
}

std::size_t row_number(const Rows& rows, const Row& row) {
  // The row is found by its address, so a copy of a row gives 0. Index 0 is row 2, below the
  // header.
  if (rows.empty() || &row < rows.data() || &row >= rows.data() + rows.size()) return 0;
  return static_cast<std::size_t>(&row - rows.data()) + 2;
}

std::string cell_message(std::size_t row_number, std::string_view column, std::string_view value,
                         std::string_view what) {
  return fmt::format("row {}, column `{}`: {} {}", row_number, column, wire::quoted(value), what);
}

std::string joined_values(std::span<const std::string_view> values) {
  return fmt::format("{}", fmt::join(values, ", "));
}

}  // namespace velmorada::import_plan
