#pragma once
// Our desktop shell: the application context, the plugins in their registration order, the
// window "main" with its web view and command bridge, and the event loop.
#include <functional>
#include <memory>

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace velmorada::app {
class App;
}

namespace velmorada::shell {

struct Runtime {
  GtkWindow* window = nullptr;  // the window "main"
  WebKitWebView* view = nullptr;
  std::shared_ptr<app::App> app;
};

struct Hooks {
  // Called on the event-loop thread once the window "main" exists and the setup step has run.
  // The program itself sets none; test programs built on this library use it.
  std::function<void(const Runtime&)> on_ready;
};

// Builds the context on its own thread, sets the plugins up, runs the event loop and returns when
// the last window has closed and the plugins' exit hooks have run. Where the application already
// runs in this session, it only asks that process to raise its window and returns. --version and
// --help print and return without a display.
int run_shell(int argc, char** argv, Hooks hooks = {});

// The program's own entry: runs the shell and ends the process with its status, without the static
// destructors that async commands still running on their threads could be using.
int run_program(int argc, char** argv);

}  // namespace velmorada::shell
