/*
 * Normalises a row's command cell: parse_command trims and upper-cases it, reads an empty cell as
 * an update, and returns any other unlisted word as Unknown with its text, while is_delete_command
 * tests only for a deletion.
 */
#include "import_plan/row_commands.hpp"

#include "wire/casing.hpp"
#include "wire/trim.hpp"

namespace velmorada::import_plan {

ParsedCommand parse_command(std::string_view raw_cell) {
  std::string text = wire::to_upper(wire::trim(raw_cell));
  if (text.empty()) text = "UPDATE";
  RowCommand kind = RowCommand::Unknown;
  if (text == "CREATE") kind = RowCommand::Create;
  else if (text == "UPDATE") kind = RowCommand::Update;
  else if (text == "DELETE") kind = RowCommand::Delete;
  return {kind, std::move(text)};
}

bool is_delete_command(std::string_view raw_cell) { return wire::ascii_iequals(wire::trim(raw_cell), "DELETE"); }

}  // namespace velmorada::import_plan
