#pragma once
// The self-updater, registered with the update manifest addresses and the public key of the
// configuration's `updater` section. Nothing asks it to look for an update, so it only keeps them.
#include <string>
#include <vector>

#include "error/error.hpp"
#include "shell/plugin.hpp"

namespace velmorada::shell {

class UpdaterPlugin : public Plugin {
 public:
  std::string_view group() const override { return "updater"; }
  Result<void> setup(PluginHost& host) override;
  bool invoke(const PluginCall&) override { return false; }

  const std::vector<std::string>& endpoints() const { return endpoints_; }
  const std::string& pubkey() const { return pubkey_; }

 private:
  std::vector<std::string> endpoints_;
  std::string pubkey_;
};

}  // namespace velmorada::shell
