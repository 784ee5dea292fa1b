#pragma once
// Where the connection bridge lives, where it sends the browser back to, and how long a browser
// connect may take: the configuration section "velmorada-bridge", or built-in defaults.
#include <cstdint>
#include <string>
#include <string_view>

#include "wire/json_read.hpp"

namespace velmorada::connect {

inline constexpr std::string_view kBridgeSection = "velmorada-bridge";
// Our connection bridge service; the built-in configuration carries the same value.
inline constexpr std::string_view kDefaultBridgeBase = "https://connect.velmorada.app";
inline constexpr std::string_view kDefaultCallbackPath = "/cb";
inline constexpr std::uint64_t kDefaultConnectTimeoutSeconds = 300;

struct BridgeConfig {
  std::string base;
  std::string callback_path;
  std::uint64_t timeout_seconds = kDefaultConnectTimeoutSeconds;

  static BridgeConfig defaults();
  // Reads the section as an object {base, callbackPath, timeoutSeconds?} or an array of two or three.
  static wire::R<BridgeConfig> read(const Json& section);
  // The configured values of `section` (the configuration's kBridgeSection, null when absent), or
  // the defaults as a whole (with a warning) when it is absent or unreadable. Never fails.
  static BridgeConfig from_section(const Json& section);

  bool operator==(const BridgeConfig&) const = default;
};

}  // namespace velmorada::connect
