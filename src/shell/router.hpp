#pragma once
// Sends one call from the page to the program's own dispatcher or, after the permission
// decision, to the plugin of its group. Every call is answered exactly once.
#include <memory>
#include <string_view>
#include <vector>

#include "shell/bridge_message.hpp"
#include "shell/permissions.hpp"
#include "shell/plugin.hpp"

namespace velmorada::shell {

class Router {
 public:
  Router(const PermissionTable& permissions, std::vector<Plugin*> plugins, std::shared_ptr<app::App> app);
  // `local`: the calling page is the embedded interface.
  void route(BridgeCall call, std::string_view window, bool local, dispatch::Reply reply) const;

 private:
  Plugin* plugin(std::string_view group) const;
  const PermissionTable& permissions_;
  std::vector<Plugin*> plugins_;
  std::shared_ptr<app::App> app_;
};

}  // namespace velmorada::shell
