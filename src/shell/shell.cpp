#include "shell/shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "dispatch/setup.hpp"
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

// The version option, which GApplication's own option parser shows in --help beside the others.
const GOptionEntry kOptions[] = {
    {"version", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, nullptr, "Print the version and exit", nullptr}, {}};

// One process per user session: the application registers its identifier on the session bus, and
// a second launch hands its activation to the running one (which raises its window) and exits, so
// only one process ever writes the settings and the store list.
class Shell {
 public:
  Shell(AppContext context, std::vector<std::unique_ptr<Plugin>> plugins, Hooks hooks)
      : context_(std::move(context)), plugins_(std::move(plugins)), hooks_(std::move(hooks)) {}

  Result<int> run(int argc, char** argv) {
    if (!g_application_id_is_valid(context_.config.identifier.c_str()))
      return fail("the application identifier is not valid: " + context_.config.identifier);
    GtkApplication* gtk_app = gtk_application_new(context_.config.identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    gapp_ = G_APPLICATION(gtk_app);
    g_application_add_main_option_entries(gapp_, kOptions);
    g_application_set_option_context_summary(gapp_, "Moves a store's catalogue between its Admin API and CSV files.");
    g_signal_connect(gapp_, "handle-local-options",
                     G_CALLBACK(+[](GApplication*, GVariantDict* options, gpointer self) {
                       return static_cast<Shell*>(self)->on_local_options(options);
                     }),
                     this);
    g_signal_connect(gapp_, "startup",
                     G_CALLBACK(+[](GApplication*, gpointer self) { static_cast<Shell*>(self)->on_startup(); }), this);
    g_signal_connect(gapp_, "activate",
                     G_CALLBACK(+[](GApplication*, gpointer self) { static_cast<Shell*>(self)->on_activate(); }), this);
    const int status = g_application_run(gapp_, argc, argv);
    if (failure_) return fail(*failure_);

    if (started_)
      for (auto& p : plugins_) p->on_exit();
    return status;
  }

 private:
  GtkWindow* window(std::string_view label) const {
    for (const auto& w : windows_)
      if (w->label() == label) return w->window();
    return nullptr;
  }

  // Before the session bus is asked whether another process runs: --version needs no display;
  // anything else does.
  int on_local_options(GVariantDict* options) {
    if (g_variant_dict_contains(options, "version")) {
      std::printf("%s %s\n", context_.config.product_name.c_str(), context_.config.version.c_str());
      return 0;
    }
    if (!gtk_init_check(nullptr, nullptr)) {
      failure_ = "cannot open the display (without a desktop, start it under xvfb-run)";
      return 1;
    }
    return -1;
  }

  // Only in the process that holds the identifier: the application, then the plugins' own setups.
  void on_startup() {
    mark_main_thread();
    g_set_application_name(context_.config.product_name.c_str());
    auto dirs = app_dirs(context_.config.identifier, process_env());
    web_context_ = make_web_context(dirs);
    app_ = std::make_shared<ShellApp>(context_.config, std::move(dirs));
    PluginHost host{context_.config, context_.permissions, app_,
                    [this](std::string_view label) { return window(label); }};
    std::vector<Plugin*> routed{&app_plugin_};
    if (auto r = app_plugin_.setup(host); !r) return stop(r.error().display());
    for (auto& p : plugins_) {
      if (auto r = p->setup(host); !r) return stop(fmt::format("plugin {}: {}", p->group(), r.error().display()));
      routed.push_back(p.get());
    }
    router_ = std::make_unique<Router>(context_.permissions, std::move(routed), app_);
    register_app_scheme(web_context_, context_.interface_files, held_answers_);
    started_ = true;
  }

  // The first activation opens the configured windows; a later one (a second launch) raises them.
  void on_activate() {
    if (!started_) return;
    if (opened_) {
      for (const auto& w : windows_)
        if (w->window()) gtk_window_present(w->window());
      return;
    }
    opened_ = true;
    on_loop_ready();
  }

  // WebKit keeps its storage and caches inside the application's own data and cache folders.
  // Without them it keeps nothing on disk.
  static WebKitWebContext* make_web_context(const Result<AppDirs>& dirs) {
    if (!dirs) return webkit_web_context_new_ephemeral();
    const std::string data = (dirs->data / "webkit").string();
    const std::string cache = (dirs->cache / "webkit").string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    return context;
  }

  void stop(std::string message) {
    failure_ = std::move(message);
    g_application_quit(gapp_);
  }

  // The loop is running: open the configured windows, then the setup step, before any command.
  void on_loop_ready() {
    std::vector<std::string> scripts;
    for (const auto& p : plugins_)
      for (auto& s : p->page_scripts()) scripts.push_back(std::move(s));
    for (const auto& cfg : context_.config.windows) {
      if (!cfg.create) continue;
      auto w = AppWindow::open(cfg, WindowSetup{context_, *router_, held_answers_, app_, web_context_, scripts,
                                                [this] { on_window_closed(); }});
      if (!w) return stop(fmt::format("window {}: {}", cfg.label, w.error().display()));
      gtk_window_set_application((*w)->window(), GTK_APPLICATION(gapp_));
      windows_.push_back(std::move(*w));
    }
    velmorada::dispatch::setup(*app_);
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
    g_application_quit(gapp_);
  }

  AppContext context_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  Hooks hooks_;
  AppPlugin app_plugin_;
  GApplication* gapp_ = nullptr;  // lives as long as the process
  WebKitWebContext* web_context_ = nullptr;
  std::shared_ptr<ShellApp> app_;
  HeldAnswers held_answers_;  // the scheme's and every window's; outlives the windows
  std::unique_ptr<Router> router_;
  std::vector<std::unique_ptr<AppWindow>> windows_;
  bool started_ = false;
  bool opened_ = false;
  std::optional<std::string> failure_;
};

}  // namespace

int run_shell(int argc, char** argv, Hooks hooks) {
  // Registered before the context exists, as the plugins' own setup reads it later.
  auto plugins = default_plugins();
  AppContext context = build_context();
  Shell shell(std::move(context), std::move(plugins), std::move(hooks));
  auto status = shell.run(argc, argv);
  if (!status) fatal_stop("error while running application: " + status.error().display());
  return *status;
}

int run_program(int argc, char** argv) {
  const int status = shell::run_shell(argc, argv);
  // Async commands may still be running on their own threads; the process ends here rather than
  // through static destructors those threads could still be using.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace velmorada::shell
