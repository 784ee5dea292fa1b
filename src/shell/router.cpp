/*
 * Routes a page call by its name: without the plugin prefix it goes to the program's dispatcher,
 * otherwise it must pass the permission decision before its group's plugin is looked up and
 * invoked. A refusal, an unknown name or a standard exception from a plugin becomes an error reply
 * here.
 */
#include "shell/router.hpp"

#include <fmt/format.h>

#include "args/args.hpp"
#include "log/log.hpp"

namespace velmorada::shell {

std::string not_available_text(std::string_view name) { return fmt::format("Command {} not available", name); }

Router::Router(const PermissionTable& permissions, std::vector<Plugin*> plugins, std::shared_ptr<app::App> app)
    : permissions_(permissions), plugins_(std::move(plugins)), app_(std::move(app)) {}

// The first plugin in list order with this group wins; nullptr means that none has it.
Plugin* Router::plugin(std::string_view group) const {
  for (Plugin* p : plugins_)
    if (p->group() == group) return p;
  return nullptr;
}

void Router::route(BridgeCall call, std::string_view window, bool local, dispatch::Reply reply) const {
  if (!call.cmd.starts_with(kPluginPrefix)) {
    bool handled = call.text ? dispatch::dispatch(call.cmd, std::move(*call.text), app_, reply)
                             : dispatch::dispatch(call.cmd, std::move(call.args), false, app_, reply);
    // Only the text or the arguments were moved out above, so call.cmd can still be used here.
    if (!handled) reply(error_answer(dispatch::not_found_text(call.cmd)));
    return;
  }
  // Nothing of a plugin runs before the permission decision.
  Decision d = decide(permissions_, call.cmd, window, local);
  if (!d.allowed) {
    reply(error_answer(d.refusal));
    return;
  }
  auto parts = split_plugin_command(call.cmd);
  Plugin* p = parts ? plugin(parts->group) : nullptr;
  if (!p) {
    reply(error_answer(not_available_text(call.cmd)));
    return;
  }
  try {
    // A plugin returns false, without replying, for a command it does not know. A true return
    // leaves the reply to the plugin, which may send it later from another thread, as notify does.
    if (!p->invoke(PluginCall{call.cmd, parts->command, call.args, window, reply}))
      reply(error_answer(not_available_text(call.cmd)));
  } catch (const std::exception& e) {
    log::error("velmorada_lib::shell", "plugin command failed unexpectedly",
               {{"command", log::quoted(call.cmd)}, {"error", log::quoted(e.what())}});
    reply(error_answer(e.what()));
  }
}

}  // namespace velmorada::shell
