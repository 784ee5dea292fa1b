/*
 * Checks the `updater` configuration at setup and keeps its endpoints and public key; a missing,
 * empty or wrongly typed setting makes setup fail with a message.
 */
#include "shell/plugins/updater_plugin.hpp"

#include "shell/config.hpp"

namespace velmorada::shell {

Result<void> UpdaterPlugin::setup(PluginHost& host) {
  // A named copy, because the iterators found below point into it.
  const Json section = host.config.plugin_section("updater");
  if (!section.is_object()) return fail("updater: the configuration has no `updater` section");
  auto endpoints = section.find("endpoints");
  if (endpoints == section.end() || !endpoints->is_array() || endpoints->empty())
    return fail("updater: `endpoints` must list at least one address");
  for (const auto& e : *endpoints) {
    // Update manifests are only ever fetched over HTTPS.
    if (!e.is_string() || !e.get_ref<const std::string&>().starts_with("https://"))
      return fail("updater: every endpoint must be an https:// address");
    endpoints_.push_back(e.get<std::string>());
  }
  auto key = section.find("pubkey");
  // The order of the tests matters: find may give end(), and get_ref throws on a value that is not
  // a string.
  if (key == section.end() || !key->is_string() || key->get_ref<const std::string&>().empty())
    return fail("updater: `pubkey` must be the public key text");
  pubkey_ = key->get<std::string>();
  return {};
}

}  // namespace velmorada::shell
