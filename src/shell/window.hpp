#pragma once
// One window from the configuration: a GTK toplevel of the configured inner size and title with
// the application icon, holding the web view that shows the configured page of our origin.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "error/error.hpp"
#include "shell/bridge.hpp"
#include "shell/context.hpp"
#include "shell/open_dialog.hpp"

namespace velmorada::shell {

struct WindowSetup {
  const AppContext& context;
  const Router& router;
  HeldAnswers& held_answers;
  std::shared_ptr<app::App> app;
  WebKitWebContext* web_context;
  std::vector<std::string> page_scripts;
  std::function<void()> on_closed;
};

class AppWindow {
 public:
  static Result<std::unique_ptr<AppWindow>> open(const WindowConfig& config, WindowSetup setup);
  ~AppWindow();

  const std::string& label() const { return label_; }
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }

 private:
  AppWindow(std::string label, const Router& router, HeldAnswers& held);
  std::string label_;
  Bridge bridge_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<OpenDialog> open_dialog_;
  std::function<void()> on_closed_;
};

}  // namespace velmorada::shell
