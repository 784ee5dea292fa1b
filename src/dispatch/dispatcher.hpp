#pragma once
// The command dispatcher, which the desktop shell and the command-line runner build on: finds a
// command in the command table, runs it inside a log span named after it, on the calling thread or
// on a thread of its own, and answers its outcome as JSON text.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "args/args.hpp"
#include "wire/answer.hpp"
#include "wire/json_read.hpp"

namespace velmorada::dispatch {

// One answer to one invocation: the JSON text of the result, or the JSON string of the error text.
using wire::Answer;
using Reply = std::function<void(Answer)>;

// Decides whether `name` is one of our commands. When it is, the command runs (sync commands before
// this returns, async ones on a thread of their own) and `reply` is called exactly once, possibly from
// another thread. When it is not, nothing runs and false is returned; the caller answers not_found_text.
// `args` is the invocation's JSON payload; `bytes` marks a raw-bytes payload.
bool dispatch(std::string_view name, Json args, bool bytes, std::shared_ptr<app::App> app, Reply reply);
// The same for arguments left as text, which the shell does for the commands that read text.
bool dispatch(std::string_view name, args::ArgsText args, std::shared_ptr<app::App> app, Reply reply);

// "Command {} not found", which the shell answers for names the dispatcher does not handle.
std::string not_found_text(std::string_view name);

}  // namespace velmorada::dispatch
