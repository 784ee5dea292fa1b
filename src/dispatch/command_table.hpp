#pragma once
// The command table: every native command by the name the page invokes it with, the function that
// runs it, and how the dispatcher runs it. A command is added, or described further, by its entry
// in command_table.cpp.
#include <string_view>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "wire/json_read.hpp"

namespace velmorada::dispatch {

using CommandFn = Result<Json> (*)(const args::Args& args, app::App& app);

struct CommandEntry {
  std::string_view name;
  bool sync;  // runs inside the dispatch on the calling (event-loop) thread
  CommandFn fn;
  bool reads_text = false;  // takes its arguments as text (args::ArgsText) when the shell has them so
};

// The entry of the command named `name`, or null when there is none.
const CommandEntry* find_command(std::string_view name);

}  // namespace velmorada::dispatch
