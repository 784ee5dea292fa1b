#pragma once
// The command bridge's wire format. The page posts one JSON text {"cmd": name, "args": {...}};
// the shell answers with one JSON text, {"ok":true,"value":…} or {"ok":false,"error":"text"}.
// A message with "fetchLarge": true takes a large answer by address instead (held_answers.hpp):
// {"ok":true,"fetch":"velmorada://app/_answer/…"}, where one GET gives the answer's reply text
// (in gzip form, as its type application/gzip says).
// A large message can come in parts posted to velmorada://app/_post/… (held_answers.hpp); the
// message {"posted":"velmorada://app/_post/…"} then stands for the whole text posted there.
// A message with "holdLines": true has a plan's lines held in the shell (held_lines.hpp): each
// part's "jsonl" is answered as the address velmorada://app/_lines/… where they are held. One
// with "heldArgs": ["jsonlContent"] names the members of `args` that are such addresses; the
// lines held there are put in their place before the command reads its arguments.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "args/args.hpp"
#include "dispatch/dispatcher.hpp"
#include "wire/answer.hpp"
#include "wire/json_read.hpp"

namespace velmorada::shell {

struct BridgeCall {
  std::string cmd;
  Json args;                                          // `{}` when the message has none
  std::optional<args::ArgsText> text = std::nullopt;  // instead of `args`, for a command that reads text
  bool fetch_large = false;                           // the page takes a large answer by address
  bool hold_lines = false;                            // a plan's lines stay in the shell
  std::vector<std::string> held_args = {};            // members of `args` that are addresses of held lines
};

// The path on our origin that a message {"posted": address} names; none for any other message.
std::optional<std::string> posted_path(std::string_view text);

// Reads one message text; the error is the text the page receives.
Result<BridgeCall> parse_bridge_message(std::string text);

struct PluginCommand {
  std::string_view group;
  std::string_view command;
};

// "plugin:GROUP|command" split into its parts; none for any other shape.
std::optional<PluginCommand> split_plugin_command(std::string_view cmd);

// The reply text for one answer.
std::string reply_text(dispatch::Answer answer);

// The reply that hands over an answer held at `url`.
std::string fetch_reply_text(std::string_view url);

using wire::error_answer;
using wire::ok_answer;

}  // namespace velmorada::shell
