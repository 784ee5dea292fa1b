#pragma once
// The shell's own "app" group: what the application reports about itself.
#include "error/error.hpp"
#include "shell/plugin.hpp"

namespace velmorada::shell {

class AppPlugin : public Plugin {
 public:
  std::string_view group() const override { return "app"; }
  Result<void> setup(PluginHost& host) override;
  bool invoke(const PluginCall& call) override;

 private:
  const AppConfig* config_ = nullptr;
};

}  // namespace velmorada::shell
