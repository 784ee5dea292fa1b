/*
 * Brings up logging, then clears leftovers of earlier runs. With a log directory, lines go through
 * a queue into an hourly file, and failing to open it ends the process; without one, they go to
 * stdout in colour. The sweeps run after the sink is installed.
 */
#include "dispatch/setup.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "csv/part_files.hpp"
#include "log/log.hpp"
#include "log/sinks.hpp"
#include "translations/cache_files.hpp"
#include "version.hpp"

namespace velmorada::dispatch {
namespace {

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "fatal: %s\n", message.c_str());
  std::fflush(stderr);
  // _Exit skips static destructors and atexit handlers and need not flush streams, hence the flush
  // before it.
  std::_Exit(101);
}

// Keeps the background writer alive for the life of the process; never released.
std::shared_ptr<log::Sink> g_log_guard;

}  // namespace

void setup(app::App& app) {
  auto log_dir = app.app_log_dir();
  std::optional<log::Filter> filter;
  if (const char* env = std::getenv(log::kFilterEnvVar)) filter = log::Filter::parse(env);
  // Covers both an unset variable and a value that gave no filter.
  if (!filter) filter = log::Filter::default_filter();

  std::shared_ptr<log::Sink> sink;
  bool colour = false;
  if (log_dir) {
    auto file = log::HourlyFileSink::open(*log_dir, "velmorada", log::Clock::now());
    if (!file) fatal(file.error().text);
    sink = std::make_shared<log::QueueSink>(std::move(*file), log::kLogQueueLines);
    g_log_guard = sink;
  } else {
    sink = std::make_shared<log::StdoutSink>();
    colour = true;
  }
  if (!log::install(*filter, sink, colour)) fatal("failed to set global default subscriber: already installed");

  log::info("velmorada_lib", "velmorada starting", {{"version", log::quoted(kVersion)}});
  translations::sweep_stale_translation_temps();
  if (auto data_dir = app.app_data_dir()) {
    // The sweep takes no argument, so the location has to be set first.
    csv::note_folders_in(*data_dir / "part-folders");
    csv::sweep_noted_folders();
  }
}

}  // namespace velmorada::dispatch
