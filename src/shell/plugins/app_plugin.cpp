/*
 * Answers what the application is called and which version it is from the shell's config. `setup`
 * stores a pointer to it, so it must run before `invoke`, and the config must outlive the plugin's
 * use.
 */
#include "shell/plugins/app_plugin.hpp"

#include "shell/bridge_message.hpp"
#include "shell/config.hpp"

namespace velmorada::shell {

Result<void> AppPlugin::setup(PluginHost& host) {
  config_ = &host.config;
  return {};
}

bool AppPlugin::invoke(const PluginCall& call) {
  if (call.command == "name") call.reply(ok_answer(config_->product_name));
  else if (call.command == "version") call.reply(ok_answer(config_->version));
  else if (call.command == "identifier") call.reply(ok_answer(config_->identifier));
  else return false;
  return true;
}

}  // namespace velmorada::shell
