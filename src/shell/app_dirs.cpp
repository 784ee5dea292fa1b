/*
 * Builds an application's directory paths from an environment lookup passed in as a function.
 * Values are filtered first, missing bases are then filled in from HOME, and the identifier is
 * appended last. Paths are only computed here; no directory is created.
 */
#include "shell/app_dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace velmorada::shell {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path> absolute_var(const EnvLookup& env, const char* name) {
  auto v = env(name);
  if (!v || v->empty() || v->front() != '/') return std::nullopt;
  return fs::path(*v);
}

}  // namespace

Result<AppDirs> app_dirs(std::string_view identifier, const EnvLookup& env) {
  auto home = absolute_var(env, "HOME");
  auto data_home = absolute_var(env, "XDG_DATA_HOME");
  auto config_home = absolute_var(env, "XDG_CONFIG_HOME");
  auto cache_home = absolute_var(env, "XDG_CACHE_HOME");
  // HOME matters only when a base is missing: with all three XDG variables usable, its absence is
  // no error.
  if (!data_home || !config_home || !cache_home) {
    if (!home) return fail("no home directory to hold the application's files");
    if (!data_home) data_home = *home / ".local" / "share";
    if (!config_home) config_home = *home / ".config";
    if (!cache_home) cache_home = *home / ".cache";
  }
  AppDirs dirs;
  dirs.data = *data_home / identifier;
  dirs.log = dirs.data / "logs";
  dirs.config = *config_home / identifier;
  dirs.cache = *cache_home / identifier;
  return dirs;
}

EnvLookup process_env() {
  return [](const char* name) -> std::optional<std::string> {
    // An empty value counts as unset, so an empty HOME still reaches the password database.
    if (const char* v = std::getenv(name); v && *v) return std::string(v);
    if (std::string_view(name) == "HOME") {
      long size = sysconf(_SC_GETPW_R_SIZE_MAX);
      std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
      passwd pw{};
      passwd* found = nullptr;
      // `pw_dir` points into `buf`, so the text is copied out before the buffer goes.
      if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return std::string(found->pw_dir);
    }
    return std::nullopt;
  };
}

}  // namespace velmorada::shell
