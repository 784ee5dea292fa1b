// velmorada-shell-test: the real shell library with a test hook, for the window tests only (the
// program `velmorada` takes no such input). Once the window "main" is up it runs the steps of a
// script file in the page one after another, answers save dialogs as told, sends one
// notification and opens one URL from native code, and writes what it saw to a JSON file. It then keeps the window
// open until its standard input ends, so the caller can inspect the window, and closes it: as the
// window manager's close button does, or with --close-by-key by pressing Ctrl+Q in the window.
//
//   velmorada-shell-test --steps FILE --out FILE [--dialogs cancel,accept:PATH,...] [--close-by-key]
//
// Steps: sections of the script file that begin with a line "//// step: NAME [world=W] [then=load]";
// each body is an async function body run in the page (or in script world W). After a step marked
// then=load (one that navigates) the next step waits for the next finished page load. A section
// "//// prelude" is put in front of every step (helpers the steps share).
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "driver/dialog_answers.hpp"
#include "driver/step_file.hpp"
#include "shell/shell.hpp"

namespace {

using nlohmann::ordered_json;

struct Driver {
  std::vector<velmorada::testing::Step> steps;
  std::size_t next = 0;
  bool waiting_for_load = true;  // the first step waits for the first page
  std::string out_path;
  velmorada::testing::DialogAnswers dialogs;
  ordered_json results = ordered_json::object();
  velmorada::shell::Runtime rt;
  bool finished = false;
  bool close_by_key = false;
};

Driver g;

void write_results() {
  ordered_json out = {{"steps", g.results}, {"dialogs", g.dialogs.seen()}};
  const std::string tmp = g.out_path + ".tmp";
  std::ofstream(tmp) << out.dump(2) << "\n";
  std::filesystem::rename(tmp, g.out_path);
}

void run_next_step();

// Ctrl+Q as the keyboard gives it: a key press and release of the key that types "q", with Control
// held, queued on the display for the window, so it goes the way of any key the user presses.
void press_ctrl_q(GtkWindow* window) {
  GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(window));
  GdkDisplay* display = gdk_window_get_display(target);
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), GDK_KEY_q, &keys, &n);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* ev = gdk_event_new(type);
    ev->key.window = GDK_WINDOW(g_object_ref(target));
    ev->key.time = GDK_CURRENT_TIME;
    ev->key.state = GDK_CONTROL_MASK;
    ev->key.keyval = GDK_KEY_q;
    if (n > 0) {
      ev->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
      ev->key.group = static_cast<guint8>(keys[0].group);
    }
    gdk_event_set_device(ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gdk_display_put_event(display, ev);
    gdk_event_free(ev);
  }
  g_free(keys);
  std::fprintf(stderr, "[driver] Ctrl+Q pressed\n");
}

void finish() {
  if (g.finished) return;
  g.finished = true;
  // A notification and the browser from native code, from a thread of its own as the download and
  // connect commands use them.
  std::string notify_error, open_error;
  std::thread([&] {
    if (auto r = g.rt.app->notify("Native notification", "sent by native code"); !r) notify_error = r.error().display();
    if (auto r = g.rt.app->open_url("https://example.com/native"); !r) open_error = r.error().display();
  }).join();
  g.results["nativeNotify"] = notify_error.empty() ? ordered_json("sent") : ordered_json(notify_error);
  g.results["nativeOpen"] = open_error.empty() ? ordered_json("opened") : ordered_json(open_error);
  write_results();
  g_unix_fd_add(
      0, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](gint fd, GIOCondition, gpointer) -> gboolean {
        char buf[256];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) return G_SOURCE_CONTINUE;
        if (!g.rt.window) return G_SOURCE_REMOVE;
        if (!g.close_by_key) {
          gtk_window_close(g.rt.window);
        } else {
          press_ctrl_q(g.rt.window);
        }
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

void on_step_done(GObject* view, GAsyncResult* result, gpointer data) {
  const auto index = GPOINTER_TO_SIZE(data);
  const velmorada::testing::Step& step = g.steps[index];
  GError* err = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &err);
  ordered_json outcome;
  if (!value) {
    outcome = {{"error", err ? err->message : "unknown failure"}};
    if (err) g_error_free(err);
  } else {
    char* json = jsc_value_to_json(value, 0);
    outcome = json ? ordered_json::parse(json, nullptr, false) : ordered_json();
    if (outcome.is_discarded()) outcome = {{"error", "step result is not JSON"}};
    g_free(json);
    g_object_unref(value);
  }
  g.results[step.name] = outcome;
  std::fprintf(stderr, "[driver] step %s done\n", step.name.c_str());
  if (!step.then_load)
    g_idle_add(
        [](gpointer) -> gboolean {
          run_next_step();
          return G_SOURCE_REMOVE;
        },
        nullptr);
}

void run_next_step() {
  if (g.next >= g.steps.size()) {
    finish();
    return;
  }
  const std::size_t index = g.next++;
  const velmorada::testing::Step& step = g.steps[index];
  if (step.then_load) g.waiting_for_load = true;
  std::fprintf(stderr, "[driver] step %s started\n", step.name.c_str());
  webkit_web_view_call_async_javascript_function(g.rt.view, step.body.c_str(), -1, nullptr,
                                                 step.world.empty() ? nullptr : step.world.c_str(), nullptr, nullptr,
                                                 on_step_done, GSIZE_TO_POINTER(index));
}

void on_ready(const velmorada::shell::Runtime& rt) {
  g.rt = rt;
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(rt.view), TRUE);
  g_signal_connect(rt.view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     std::fprintf(stderr, "[driver] page loaded\n");
                     if (!g.waiting_for_load) return;
                     g.waiting_for_load = false;
                     run_next_step();
                   }),
                   nullptr);
  g.dialogs.start();
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stderr, nullptr, _IONBF, 0);
  std::string steps_path;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--steps" && i + 1 < argc) {
      steps_path = argv[++i];
    } else if (a == "--out" && i + 1 < argc) {
      g.out_path = argv[++i];
    } else if (a == "--close-by-key") {
      g.close_by_key = true;
    } else if (a == "--dialogs" && i + 1 < argc) {
      std::istringstream list(argv[++i]);
      for (std::string item; std::getline(list, item, ',');) g.dialogs.add(item);
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (steps_path.empty() || g.out_path.empty()) {
    std::fprintf(stderr, "usage: %s --steps FILE --out FILE [--dialogs LIST]\n", argv[0]);
    return 2;
  }
  g.steps = velmorada::testing::read_step_files({steps_path}).steps;
  rest.push_back(nullptr);
  const int status = velmorada::shell::run_shell(static_cast<int>(rest.size()) - 1, rest.data(), {on_ready});
  std::fflush(nullptr);
  std::_Exit(status);
}
