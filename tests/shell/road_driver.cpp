// velmorada-road: one road of the interface walked end to end in the real window, for the road
// tests only (the program `velmorada` takes no such input). In this one process it starts the fake
// Admin API (tests/fake/), which routes every HTTPS connection of the process to itself in code,
// files the token store under a keyring entry of its own, and runs the real shell. Once the window
// "main" shows the interface it runs the road's steps in the page one after another (road_lib.js
// is the prelude of every step), keeps a picture of the window after each step, answers the save
// dialogs as the road says, and stops at the first step that fails, naming the step, its error and
// the text that was on screen.
//
// Steps run in the script world "road" may also ask the driver for what lies outside the program
// (driver/road_calls.hpp): the URLs handed to the browser (which --opened records), a visit to the
// program's loopback listener, the files of the road's folder, what the store was asked and sent.
//
//   velmorada-road --lib road_lib.js --road ROAD.js --artifacts DIR --files DIR [--opened FILE]
//
// The road file's sections (besides its steps):
//   "//// section: fake"    the store's answers, JSON (driver/scripted_fake.hpp).
//   "//// section: dialogs" one answer a line, "cancel" or "accept:NAME" (NAME inside --files).
#include <cairo.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/secrets.hpp"
#include "driver/dialog_answers.hpp"
#include "driver/road_calls.hpp"
#include "driver/scripted_fake.hpp"
#include "driver/step_file.hpp"
#include "fake/fake_admin.hpp"
#include "shell/shell.hpp"

namespace {

namespace fs = std::filesystem;
using velmorada::testing::FakeAdmin;

constexpr guint kStepTimeoutSeconds = 90;

struct Road {
  std::string name;
  std::vector<velmorada::testing::Step> steps;
  std::size_t next = 0;
  bool waiting_for_load = true;  // the first step waits for the interface's first page
  fs::path artifacts;
  velmorada::testing::DialogAnswers dialogs;
  FakeAdmin* fake = nullptr;
  velmorada::testing::RoadPlaces places;
  velmorada::shell::Runtime rt;
  guint step_timer = 0;
  std::size_t running = SIZE_MAX;  // the step whose answer is awaited
  bool failed = false;
  bool done = false;
};

Road g;

void run_next_step();

void close_window() {
  g.done = true;
  if (g.rt.window) gtk_window_close(g.rt.window);
}

// Keeps a picture of what the window shows, named after the step, then calls `then`.
void snapshot(const std::string& label, void (*then)()) {
  struct Pending {
    std::string path;
    void (*then)();
  };
  auto* p = new Pending{(g.artifacts / (label + ".png")).string(), then};
  webkit_web_view_get_snapshot(
      g.rt.view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        auto* pending = static_cast<Pending*>(data);
        GError* err = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &err);
        if (surface) {
          cairo_surface_write_to_png(surface, pending->path.c_str());
          cairo_surface_destroy(surface);
        } else {
          std::fprintf(stderr, "[road] no picture for %s: %s\n", pending->path.c_str(), err ? err->message : "?");
          if (err) g_error_free(err);
        }
        auto next = pending->then;
        delete pending;
        if (next) next();
      },
      p);
}

std::string step_label(std::size_t index) { return fmt::format("{:02}-{}", index + 1, g.steps[index].name); }

// The step failed: say which, why and what was on screen, keep a picture, and end the run.
void fail_step(std::size_t index, const std::string& error) {
  if (g.failed) return;
  g.failed = true;
  if (g.step_timer) g_source_remove(g.step_timer), g.step_timer = 0;
  struct Failure {
    std::size_t index;
    std::string error;
  };
  webkit_web_view_evaluate_javascript(
      g.rt.view, "location.pathname + '\\n' + (document.body ? document.body.innerText : '')", -1, nullptr, nullptr,
      nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        auto* f = static_cast<Failure*>(data);
        std::string screen = "(the page did not answer)";
        if (JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
          char* text = jsc_value_to_string(v);
          screen = text ? text : "";
          g_free(text);
          g_object_unref(v);
        }
        const std::string label = step_label(f->index);
        std::fprintf(stdout, "ROAD FAILED: road %s, step %s: %s\n--- on screen (path, then text) ---\n%s\n---\n",
                     g.name.c_str(), g.steps[f->index].name.c_str(), f->error.c_str(), screen.c_str());
        std::fprintf(stdout, "picture: %s\n", (g.artifacts / (label + "-failed.png")).c_str());
        std::fflush(stdout);
        snapshot(label + "-failed", close_window);
        delete f;
      },
      new Failure{index, error});
}

void on_step_done(GObject* view, GAsyncResult* result, gpointer data) {
  const auto index = GPOINTER_TO_SIZE(data);
  if (index != g.running || g.failed) return;
  g.running = SIZE_MAX;
  if (g.step_timer) g_source_remove(g.step_timer), g.step_timer = 0;
  GError* err = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &err);
  if (!value) {
    fail_step(index, err ? err->message : "unknown failure");
    if (err) g_error_free(err);
    return;
  }
  char* json = jsc_value_to_json(value, 0);
  std::fprintf(stderr, "[road] step %s passed: %s\n", g.steps[index].name.c_str(), json ? json : "undefined");
  g_free(json);
  g_object_unref(value);
  const bool then_load = g.steps[index].then_load;
  snapshot(step_label(index), then_load ? nullptr : run_next_step);
}

void run_next_step() {
  if (g.failed) return;
  if (g.next >= g.steps.size()) {
    std::fprintf(stdout, "road %s: %zu steps passed\n", g.name.c_str(), g.steps.size());
    close_window();
    return;
  }
  const std::size_t index = g.next++;
  const auto& step = g.steps[index];
  if (step.then_load) g.waiting_for_load = true;
  g.running = index;
  std::fprintf(stderr, "[road] step %s started\n", step.name.c_str());
  g.step_timer = g_timeout_add_seconds(
      kStepTimeoutSeconds,
      [](gpointer data) -> gboolean {
        g.step_timer = 0;
        fail_step(GPOINTER_TO_SIZE(data), fmt::format("no answer within {} s", kStepTimeoutSeconds));
        return G_SOURCE_REMOVE;
      },
      GSIZE_TO_POINTER(index));
  webkit_web_view_call_async_javascript_function(g.rt.view, step.body.c_str(), -1, nullptr,
                                                 step.world.empty() ? nullptr : step.world.c_str(), nullptr, nullptr,
                                                 on_step_done, GSIZE_TO_POINTER(index));
}

void on_ready(const velmorada::shell::Runtime& rt) {
  g.rt = rt;
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(rt.view), TRUE);
  g_signal_connect(rt.view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                     if (event != WEBKIT_LOAD_FINISHED || !g.waiting_for_load || g.done) return;
                     g.waiting_for_load = false;
                     run_next_step();
                   }),
                   nullptr);
  velmorada::testing::offer_road_calls(rt.view, *g.fake, g.places);
  g.dialogs.start();
}

void plan_dialogs(const std::string& text, const fs::path& files) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    if (line.rfind("accept:", 0) == 0) g.dialogs.add("accept:" + (files / line.substr(7)).string());
    else g.dialogs.add(line);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stderr, nullptr, _IONBF, 0);
  std::string lib, road, artifacts, files, opened;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--lib" && i + 1 < argc) lib = argv[++i];
    else if (a == "--road" && i + 1 < argc) road = argv[++i];
    else if (a == "--artifacts" && i + 1 < argc) artifacts = argv[++i];
    else if (a == "--files" && i + 1 < argc) files = argv[++i];
    else if (a == "--opened" && i + 1 < argc) opened = argv[++i];
    else rest.push_back(argv[i]);
  }
  if (lib.empty() || road.empty() || artifacts.empty() || files.empty()) {
    std::fprintf(stderr, "usage: %s --lib FILE --road FILE --artifacts DIR --files DIR [--opened FILE]\n", argv[0]);
    return 2;
  }
  auto file = velmorada::testing::read_step_files({lib, road});
  g.name = fs::path(road).stem().string();
  g.steps = std::move(file.steps);
  g.artifacts = fs::path(artifacts) / g.name;
  fs::remove_all(g.artifacts);
  fs::create_directories(g.artifacts);
  plan_dialogs(file.sections["dialogs"], files);

  FakeAdmin fake;
  velmorada::testing::script_fake(fake, file.sections["fake"], fs::path(road).parent_path());
  g.fake = &fake;
  g.places = {files, opened};

  // The store's token lands in an entry of this run's own, removed again at the end.
  namespace secrets = velmorada::commands::secrets;
  secrets::use_entry_description_for_tests(fmt::format("velmorada-road:{}:{}", g.name, ::getpid()));
  auto clear_tokens = [] {
    if (auto e = secrets::entry()) (void)e->delete_entry();
  };
  clear_tokens();

  rest.push_back(nullptr);
  const int status = velmorada::shell::run_shell(static_cast<int>(rest.size()) - 1, rest.data(), {on_ready});
  clear_tokens();

  // What the store was asked, in order, to read beside the pictures.
  {
    std::ofstream log(g.artifacts / "requests.txt");
    for (const auto& r : fake.requests()) log << r.method << " " << r.host << r.path << " " << r.root_field << "\n";
    log << "dialogs: " << g.dialogs.seen().dump() << "\n";
  }

  std::fflush(nullptr);
  if (status != 0) std::fprintf(stdout, "the shell ended with status %d\n", status);
  std::_Exit(g.failed || !g.done || status != 0 ? 1 : 0);
}
