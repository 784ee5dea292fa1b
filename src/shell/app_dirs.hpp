#pragma once
// The per-application directories, named after the application identifier under the XDG base
// directories: data ($XDG_DATA_HOME or ~/.local/share), its "logs" folder, config
// ($XDG_CONFIG_HOME or ~/.config) and cache ($XDG_CACHE_HOME or ~/.cache).
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include "error/error.hpp"

namespace velmorada::shell {

struct AppDirs {
  std::filesystem::path data;
  std::filesystem::path log;
  std::filesystem::path config;
  std::filesystem::path cache;
};

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// `env` gives the environment (HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME). A base variable that is
// unset, empty or not absolute is ignored, as the XDG rules say; without a usable HOME there is
// no per-application directory.
Result<AppDirs> app_dirs(std::string_view identifier, const EnvLookup& env);

// The process environment, with the password database standing in for an unset HOME.
EnvLookup process_env();

}  // namespace velmorada::shell
