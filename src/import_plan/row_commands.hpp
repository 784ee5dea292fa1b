#pragma once
// The "COMMAND" cell of a row: what the user wants done with it.
#include <string>
#include <string_view>

namespace velmorada::import_plan {

enum class RowCommand { Create, Update, Delete, Unknown };

struct ParsedCommand {
  RowCommand kind;
  std::string text;  // trimmed and upper-cased (Unicode, locale-independent); "UPDATE" when empty
};

ParsedCommand parse_command(std::string_view raw_cell);

// The variant-row test inside a group: the trimmed cell is "DELETE" in any ASCII letter case.
bool is_delete_command(std::string_view raw_cell);

}  // namespace velmorada::import_plan
