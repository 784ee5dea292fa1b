#pragma once
// The command table: every native command by the name the page invokes it with, the function that
// runs it, and how the dispatcher runs it. A command is added, or described further, by its entry
// in command_table.cpp.
#include <span>
#include <string_view>
#include <variant>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "wire/answer.hpp"
#include "wire/json_read.hpp"

namespace velmorada::dispatch {

using CommandFn = Result<Json> (*)(const args::Args& args, app::App& app);
// A command whose answer writes its own text (a plan's, tens of megabytes).
using TextCommandFn = Result<wire::AnswerText> (*)(const args::Args& args, app::App& app);

// The function of one command, of either kind. Made from the function's name alone, as an
// overloaded one is too (a command's name is often also that of its typed form).
struct CommandFunction {
  constexpr CommandFunction(CommandFn f) : call(f) {}
  constexpr CommandFunction(TextCommandFn f) : call(f) {}
  std::variant<CommandFn, TextCommandFn> call;
};

// What the interface sends a command and gets back, which its bindings are written from
// (tests/tools/velmorada_commands_ts.cpp): the argument keys the command reads, in its order and
// with their TypeScript types ("domain: string; first?: number", `?` on a key it may go without),
// and the type of its answer. Type names are those of the generated records; the configuration's
// typegen mappings name the rest.
struct CommandSignature {
  std::string_view args;
  std::string_view answer;
  // Its arguments or answer can run to hundreds of megabytes: the interface binds it by hand, to
  // send it in steps, and takes only its types from the generated bindings.
  bool large = false;
};

struct CommandEntry {
  std::string_view name;
  bool sync;  // runs inside the dispatch on the calling (event-loop) thread
  CommandFunction fn;
  CommandSignature signature;
  bool reads_text = false;  // takes its arguments as text (args::ArgsText) when the shell has them so
};

// The entry of the command named `name`, or null when there is none.
const CommandEntry* find_command(std::string_view name);
// Every command, in registration order.
std::span<const CommandEntry> command_table();

}  // namespace velmorada::dispatch
