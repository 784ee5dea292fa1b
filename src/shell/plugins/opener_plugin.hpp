#pragma once
// The URL opener: hands an address inside the opener's scope to the system's default browser.
#include "shell/plugin.hpp"

namespace velmorada::shell {

class OpenerPlugin : public Plugin {
 public:
  std::string_view group() const override { return "opener"; }
  std::expected<void, std::string> setup(PluginHost& host) override;
  bool invoke(const PluginCall& call) override;

 private:
  const PermissionTable* permissions_ = nullptr;
  std::shared_ptr<App> app_;
};

}  // namespace velmorada::shell
