#include "shell/shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "lib.hpp"
#include "shell/app_dirs.hpp"
#include "shell/bridge.hpp"
#include "shell/context.hpp"
#include "shell/plugins/app_plugin.hpp"
#include "shell/plugins/default_plugins.hpp"
#include "shell/router.hpp"
#include "shell/scheme.hpp"
#include "shell/shell_app.hpp"
#include "shell/window.hpp"

namespace velmorada::shell {
namespace {

class Shell {
 public:
  Shell(AppContext context, std::vector<std::unique_ptr<Plugin>> plugins, Hooks hooks)
      : context_(std::move(context)), plugins_(std::move(plugins)), hooks_(std::move(hooks)) {}

  Result<void> run(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) return fail("cannot open the display");
    mark_main_thread();
    g_set_application_name(context_.config.product_name.c_str());

    app_ = std::make_shared<ShellApp>(context_.config, app_dirs(context_.config.identifier, process_env()));
    PluginHost host{context_.config, context_.permissions, app_,
                    [this](std::string_view label) { return window(label); }};
    std::vector<Plugin*> routed{&app_plugin_};
    if (auto r = app_plugin_.setup(host); !r) return std::unexpected(r.error());
    for (auto& p : plugins_) {
      if (auto r = p->setup(host); !r) return fail(fmt::format("plugin {}: {}", p->group(), r.error().display()));
      routed.push_back(p.get());
    }
    router_ = std::make_unique<Router>(context_.permissions, std::move(routed), app_);
    register_app_scheme(webkit_web_context_get_default(), context_.interface_files);

    g_idle_add(
        [](gpointer self) -> gboolean {
          static_cast<Shell*>(self)->on_loop_ready();
          return G_SOURCE_REMOVE;
        },
        this);
    gtk_main();
    if (failure_) return fail(*failure_);

    for (auto& p : plugins_) p->on_exit();
    return {};
  }

 private:
  GtkWindow* window(std::string_view label) const {
    for (const auto& w : windows_)
      if (w->label() == label) return w->window();
    return nullptr;
  }

  // The loop is running: open the configured windows, then the setup step, before any command.
  void on_loop_ready() {
    std::vector<std::string> scripts;
    for (const auto& p : plugins_)
      for (auto& s : p->page_scripts()) scripts.push_back(std::move(s));
    for (const auto& cfg : context_.config.windows) {
      if (!cfg.create) continue;
      auto w = AppWindow::open(cfg, WindowSetup{context_, *router_, app_, scripts, [this] { on_window_closed(); }});
      if (!w) {
        failure_ = fmt::format("window {}: {}", cfg.label, w.error().display());
        gtk_main_quit();
        return;
      }
      windows_.push_back(std::move(*w));
    }
    velmorada::setup(*app_);
    if (hooks_.on_ready) {
      Runtime rt;
      for (const auto& w : windows_)
        if (w->label() == "main") rt = Runtime{w->window(), w->view(), app_};
      hooks_.on_ready(rt);
    }
  }

  // Closing the last window ends the application.
  void on_window_closed() {
    for (const auto& w : windows_)
      if (w->window()) return;
    gtk_main_quit();
  }

  AppContext context_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  Hooks hooks_;
  AppPlugin app_plugin_;
  std::shared_ptr<ShellApp> app_;
  std::unique_ptr<Router> router_;
  std::vector<std::unique_ptr<AppWindow>> windows_;
  std::optional<std::string> failure_;
};

}  // namespace

int run_shell(int argc, char** argv, Hooks hooks) {
  // Registered before the context exists, as the plugins' own setup reads it later.
  auto plugins = default_plugins();
  AppContext context = build_context();
  Shell shell(std::move(context), std::move(plugins), std::move(hooks));
  if (auto r = shell.run(argc, argv); !r) fatal_stop("error while running application: " + r.error().display());
  return 0;
}

}  // namespace velmorada::shell

namespace velmorada {

int run(int argc, char** argv) {
  const int status = shell::run_shell(argc, argv);
  // Async commands may still be running on their own threads; the process ends here rather than
  // through static destructors those threads could still be using.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace velmorada
