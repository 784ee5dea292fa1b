#include "connect/bridge_config.hpp"

#include "log/log.hpp"

namespace velmorada::connect {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::bridge";

const wire::RecordSpec<BridgeConfig>& spec() {
  static const auto s = wire::RecordSpec<BridgeConfig>("BridgeConfig")
                            .required("base", &BridgeConfig::base, wire::read_string)
                            .required("callbackPath", &BridgeConfig::callback_path, wire::read_string)
                            .defaulted("timeoutSeconds", &BridgeConfig::timeout_seconds, wire::read_u64)
                            .array_may_end_after(2);
  return s;
}

}  // namespace

BridgeConfig BridgeConfig::defaults() {
  return {std::string(kDefaultBridgeBase), std::string(kDefaultCallbackPath), kDefaultConnectTimeoutSeconds};
}

wire::R<BridgeConfig> BridgeConfig::read(const Json& section) {
  // The record starts from its member defaults, so an absent timeoutSeconds stays 300.
  return spec().read(section);
}

BridgeConfig BridgeConfig::from_section(const Json& section) {
  if (!section.is_null()) {
    if (auto cfg = read(section)) return std::move(*cfg);
  }
  // One warning for an absent and for an unreadable section alike; the reader's text stays out of it.
  log::warn(kTarget, "no bridge configuration found in the shell configuration file, using defaults",
            {{"plugin", log::quoted(kBridgeSection)}});
  return defaults();
}

}  // namespace velmorada::connect
