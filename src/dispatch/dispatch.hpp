#pragma once
// The native side's entry points: the command dispatcher and the setup step, which the desktop
// shell and the command-line runner build on.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dispatch/app.hpp"
#include "error/error.hpp"
#include "wire/json_read.hpp"

namespace velmorada::dispatch {

class Args;
struct ArgsText;

// One answer to one invocation: the JSON text of the result, or the JSON string of the error text.
struct Answer {
  bool ok;
  std::string json;
};
using Reply = std::function<void(Answer)>;

using CommandFn = Result<Json> (*)(const Args& args, App& app);

struct CommandEntry {
  std::string_view name;
  bool sync;  // runs inside the dispatch on the calling (event-loop) thread
  CommandFn fn;
  bool reads_text = false;  // takes its arguments as text (ArgsText) when the shell has them so
};

// Decides whether `name` is one of our commands. When it is, the command runs (sync commands before
// this returns, async ones on a thread of their own) and `reply` is called exactly once, possibly from
// another thread. When it is not, nothing runs and false is returned; the caller answers not_found_text.
// `args` is the invocation's JSON payload; `bytes` marks a raw-bytes payload.
bool dispatch(std::string_view name, Json args, bool bytes, std::shared_ptr<App> app, Reply reply);
// The same for arguments left as text, which the shell does for the commands that read text.
bool dispatch(std::string_view name, ArgsText args, std::shared_ptr<App> app, Reply reply);

// "Command {} not found", which the shell answers for names the dispatcher does not handle.
std::string not_found_text(std::string_view name);

const CommandEntry* find_command(std::string_view name);

// The setup step, run once on the event-loop thread before any command is served: logging, the
// first event, then the sweep of stale temporary files (translation caches, and the part files
// of downloads a killed process left in the folders written into). Ends the process on a fatal
// failure.
void setup(App& app);

}  // namespace velmorada::dispatch
