/*
 * Creates the shell's plugins and returns them in a vector the caller owns. They come back only
 * constructed, with `setup` still to be run, and moving a push moves that plugin's place in the
 * order for all that follows.
 */
#include "shell/plugins/default_plugins.hpp"

#include "shell/plugins/dialog_plugin.hpp"
#include "shell/plugins/notification_plugin.hpp"
#include "shell/plugins/opener_plugin.hpp"
#include "shell/plugins/sql_plugin.hpp"
#include "shell/plugins/store_plugin.hpp"
#include "shell/plugins/updater_plugin.hpp"

namespace velmorada::shell {

std::vector<std::unique_ptr<Plugin>> default_plugins() {
  std::vector<std::unique_ptr<Plugin>> plugins;
  plugins.push_back(std::make_unique<UpdaterPlugin>());
  plugins.push_back(std::make_unique<SqlPlugin>());
  plugins.push_back(std::make_unique<StorePlugin>());
  plugins.push_back(std::make_unique<OpenerPlugin>());
  plugins.push_back(std::make_unique<DialogPlugin>());
  plugins.push_back(std::make_unique<NotificationPlugin>());
  return plugins;
}

}  // namespace velmorada::shell
