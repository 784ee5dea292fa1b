#pragma once
// The URL opener: hands an address inside the opener's scope to the system's default browser.
#include "error/error.hpp"
#include "shell/plugin.hpp"

namespace velmorada::shell {

class OpenerPlugin : public Plugin {
 public:
  std::string_view group() const override { return "opener"; }
  Result<void> setup(PluginHost& host) override;
  bool invoke(const PluginCall& call) override;

 private:
  const PermissionTable* permissions_ = nullptr;
  std::shared_ptr<app::App> app_;
};

}  // namespace velmorada::shell
