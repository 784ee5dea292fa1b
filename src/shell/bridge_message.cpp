#include "shell/bridge_message.hpp"

#include "dispatch/command_table.hpp"
#include "shell/asset_path.hpp"
#include "shell/held_answers.hpp"
#include "shell/permissions.hpp"
#include "wire/json_parser.hpp"
#include "wire/json_write.hpp"
#include "wire/utf8.hpp"

namespace velmorada::shell {
namespace {

// The call of a command that reads its arguments as text, when the message is a well-formed one:
// the text is checked and split, down to the members of `args`, in one pass without building its
// tree; a member that is a list of lists of texts (a file's rows) is read as that table in the same
// pass. None for any other message, which is read into a tree and refused or routed as ever.
std::optional<BridgeCall> call_with_text(const std::shared_ptr<const std::string>& message) {
  if (wire::utf8_error(*message)) return std::nullopt;
  wire::Arena arena;
  auto cells = std::make_shared<wire::Arena>();
  wire::JsonParser parser;
  auto outline = parser.outline(*message, arena, "args", cells.get());
  if (!outline || !outline->object) return std::nullopt;
  const wire::JsonParser::MemberText *cmd = nullptr, *args = nullptr, *fetch = nullptr, *hold = nullptr;
  for (const auto& m : outline->members) {
    // Held arguments are put in place in the tree a command without text reads.
    if (m.key == "heldArgs") return std::nullopt;
    auto* slot = m.key == "cmd"          ? &cmd
                 : m.key == "args"       ? &args
                 : m.key == "fetchLarge" ? &fetch
                 : m.key == "holdLines"  ? &hold
                                         : nullptr;
    if (!slot) continue;
    if (*slot) return std::nullopt;  // given twice: the tree reader refuses it
    *slot = &m;
  }
  if (!cmd) return std::nullopt;
  // Anything but a plain true or false is left to the tree reader, which refuses it.
  for (const auto* flag : {fetch, hold})
    if (flag && flag->value != "true" && flag->value != "false") return std::nullopt;
  auto name = parser.parse(cmd->value, arena);
  if (!name || !(*name)->is_string()) return std::nullopt;
  const dispatch::CommandEntry* entry = dispatch::find_command((*name)->string());
  if (!entry || !entry->reads_text) return std::nullopt;
  // No `args` reads as `{}`.
  args::ArgsText text{message, !args || outline->inner_object, {}, std::move(cells)};
  for (auto& m : outline->inner) text.members.push_back({std::string(m.key), m.value, std::move(m.table)});
  return BridgeCall{std::string(entry->name), Json(), std::move(text), fetch && fetch->value == "true",
                    hold && hold->value == "true"};
}

}  // namespace

std::optional<std::string> posted_path(std::string_view text) {
  // Such a message is a few dozen characters; a command's message (which has `cmd`) is never one.
  if (text.size() > 256 || text.find("\"posted\"") == std::string_view::npos) return std::nullopt;
  auto parsed = wire::parse(text);
  if (!parsed || !parsed->is_object() || parsed->size() != 1 || !parsed->contains("posted")) return std::nullopt;
  const Json& address = (*parsed)["posted"];
  if (!address.is_string()) return std::nullopt;
  auto path = app_request_path(address.get_ref<const std::string&>());
  if (!path || !is_post_path(*path)) return std::nullopt;
  return path;
}

Result<BridgeCall> parse_bridge_message(std::string text) {
  auto message = std::make_shared<const std::string>(std::move(text));
  if (auto call = call_with_text(message)) return std::move(*call);
  auto parsed = wire::parse(*message);
  if (!parsed) return fail("invalid bridge message: not JSON");
  if (!parsed->is_object()) return fail("invalid bridge message: expected an object with `cmd`");
  BridgeCall call;
  bool have_cmd = false, have_args = false, have_fetch = false, have_hold = false, have_held = false;
  for (auto it = parsed->begin(); it != parsed->end(); ++it) {
    if (it.key() == "cmd") {
      if (have_cmd) return fail("invalid bridge message: `cmd` given twice");
      if (!it->is_string()) return fail("invalid bridge message: `cmd` must be a text");
      call.cmd = it->get<std::string>();
      have_cmd = true;
    } else if (it.key() == "args") {
      if (have_args) return fail("invalid bridge message: `args` given twice");
      call.args = std::move(*it);  // the message is dropped after this; its arguments can be large
      have_args = true;
    } else if (it.key() == "fetchLarge") {
      if (have_fetch) return fail("invalid bridge message: `fetchLarge` given twice");
      if (!it->is_boolean()) return fail("invalid bridge message: `fetchLarge` must be true or false");
      call.fetch_large = it->get<bool>();
      have_fetch = true;
    } else if (it.key() == "holdLines") {
      if (have_hold) return fail("invalid bridge message: `holdLines` given twice");
      if (!it->is_boolean()) return fail("invalid bridge message: `holdLines` must be true or false");
      call.hold_lines = it->get<bool>();
      have_hold = true;
    } else if (it.key() == "heldArgs") {
      if (have_held) return fail("invalid bridge message: `heldArgs` given twice");
      if (!it->is_array()) return fail("invalid bridge message: `heldArgs` must be a list of names");
      for (const auto& name : *it) {
        if (!name.is_string()) return fail("invalid bridge message: `heldArgs` must be a list of names");
        call.held_args.push_back(name.get<std::string>());
      }
      have_held = true;
    }
  }
  if (!have_cmd) return fail("invalid bridge message: missing `cmd`");
  if (!have_args) call.args = Json::object();
  return call;
}

std::optional<PluginCommand> split_plugin_command(std::string_view cmd) {
  if (!cmd.starts_with(kPluginPrefix)) return std::nullopt;
  std::string_view rest = cmd.substr(kPluginPrefix.size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return std::nullopt;
  return PluginCommand{rest.substr(0, bar), rest.substr(bar + 1)};
}

std::string reply_text(dispatch::Answer answer) {
  // `answer.json` already holds JSON text (the value, or the error as a JSON string), often with
  // room to spare: the reply is written around it in place rather than copied beside it.
  std::string_view head = answer.ok ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"error\":";
  std::string text = std::move(answer.json);
  text.reserve(text.size() + head.size() + 1);
  text.insert(0, head);
  text += '}';
  return text;
}

std::string fetch_reply_text(std::string_view url) { return "{\"ok\":true,\"fetch\":" + wire::json_quoted(url) + "}"; }

}  // namespace velmorada::shell
