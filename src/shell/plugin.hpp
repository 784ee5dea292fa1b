#pragma once
// A plugin of the shell: one command group ("plugin:GROUP|command"), its own setup when the shell
// starts, scripts it adds to the page, and an exit hook. Plugins see only what the shell hands
// them; they are called on the event-loop thread and may answer later from any thread.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "dispatch/dispatcher.hpp"
#include "error/error.hpp"
#include "wire/json_read.hpp"

typedef struct _GtkWindow GtkWindow;

namespace velmorada::shell {

struct AppConfig;
struct PermissionTable;

struct PluginHost {
  const AppConfig& config;
  const PermissionTable& permissions;
  std::shared_ptr<app::App> app;
  // The window with this label, once it exists (null before).
  std::function<GtkWindow*(std::string_view label)> window;
};

struct PluginCall {
  std::string_view name;     // the full name, "plugin:store|load"
  std::string_view command;  // "load"
  const Json& args;
  std::string_view window;  // label of the calling window
  dispatch::Reply reply;    // call exactly once, from any thread
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view group() const = 0;
  virtual Result<void> setup(PluginHost& /*host*/) { return {}; }
  // Resource paths of scripts run in the page's main world at document start.
  virtual std::vector<std::string> page_scripts() const { return {}; }
  // Serves one invocation the permissions granted. False when this shell does not provide the
  // command; arguments are read with `Args`, and one that does not read is the answer.
  virtual bool invoke(const PluginCall& call) = 0;
  virtual void on_exit() {}
};

// "Command plugin:menu|new not available": a granted command this shell does not provide.
std::string not_available_text(std::string_view name);

}  // namespace velmorada::shell
