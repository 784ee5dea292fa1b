#pragma once
// The application context handed to the shell: the built-in configuration, the window's resolved
// permissions and the embedded files (the interface, and the shell's own: configuration, scripts,
// icon). Built once at start, before the event loop, and only read afterwards.
#include <gio/gio.h>

#include <expected>
#include <string>
#include <string_view>

#include "error/error.hpp"
#include "shell/config.hpp"
#include "shell/permissions.hpp"

namespace velmorada::shell {

struct AppContext {
  AppConfig config;
  PermissionTable permissions;
  GResource* interface_files = nullptr;  // built into the executable; never freed
  GResource* shell_files = nullptr;
};

// Resource paths inside the two embedded bundles.
std::string interface_file_path(std::string_view name);
std::string shell_file_path(std::string_view name);
Result<std::string> shell_file_text(const AppContext& ctx, std::string_view name);

namespace run {
// Builds the context from the embedded files; an error is fatal to the caller.
Result<AppContext> inner();
}  // namespace run

// Runs `run::inner` on a thread of its own with an 8 MiB stack and waits for it. Ends the process
// when the thread cannot be made or the context cannot be built.
AppContext build_context();

// Writes `message` to standard error and ends the process with the failure status of a fatal error.
[[noreturn]] void fatal_stop(const std::string& message);

}  // namespace velmorada::shell
