#pragma once
// The key-value store group: load, get, set, delete and save of settings files in the
// per-application data directory; every open store is saved at exit.
#include <memory>

#include "error/error.hpp"
#include "shell/plugin.hpp"
#include "shell/settings_store.hpp"

namespace velmorada::shell {

class StorePlugin : public Plugin {
 public:
  std::string_view group() const override { return "store"; }
  Result<void> setup(PluginHost& host) override;
  bool invoke(const PluginCall& call) override;
  void on_exit() override;

 private:
  std::unique_ptr<SettingsStores> stores_;
};

}  // namespace velmorada::shell
