/*
 * Builds the application context from files embedded in the executable, or ends the process with a
 * message. build_context starts a thread that calls run::inner, which finds the two resource
 * bundles, parses the configuration and then resolves the permissions from two more JSON files.
 * Errors travel up as Result values until build_context turns them into a call of fatal_stop.
 */
#include "shell/context.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

extern "C" {
#include "shell/generated/interface_files.h"
#include "shell/generated/shell_files.h"
}

namespace velmorada::shell {
namespace {

// The message for a failed thread start in build_context spells this size out as text, so change
// both together.
constexpr std::size_t kContextStack = 8 * 1024 * 1024;
constexpr int kFatalStatus = 101;

Result<std::string> resource_text(GResource* res, const std::string& path) {
  GError* err = nullptr;
  GBytes* bytes = g_resource_lookup_data(res, path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &err);
  if (!bytes) {
    std::string msg = fmt::format("embedded file {} missing: {}", path, err->message);
    g_error_free(err);
    return fail(std::move(msg));
  }
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // Copying by length keeps zero bytes and leaves the text independent of `bytes`, which is
  // released next.
  std::string text(data, size);
  g_bytes_unref(bytes);
  return text;
}

Result<Json> shell_json(const AppContext& ctx, std::string_view name) {
  auto text = shell_file_text(ctx, name);
  if (!text) return std::unexpected(text.error());
  auto parsed = wire::parse(*text);
  if (!parsed) return std::unexpected(error::from(parsed.error()).wrap(fmt::format("{} is not valid JSON", name)));
  return *parsed;
}

}  // namespace

std::string interface_file_path(std::string_view name) { return fmt::format("/app/velmorada/ui/{}", name); }
std::string shell_file_path(std::string_view name) { return fmt::format("/app/velmorada/shell/{}", name); }

Result<std::string> shell_file_text(const AppContext& ctx, std::string_view name) {
  return resource_text(ctx.shell_files, shell_file_path(name));
}

Result<AppContext> run::inner() {
  AppContext ctx;
  // Both bundles come first because shell_file_text reads through ctx.shell_files.
  ctx.shell_files = velmorada_shell_files_get_resource();
  ctx.interface_files = velmorada_interface_files_get_resource();
  if (!ctx.shell_files || !ctx.interface_files) return fail("embedded files are missing");

  auto config_text = shell_file_text(ctx, "velmorada.conf.json");
  if (!config_text) return std::unexpected(config_text.error());
  auto config = parse_config(*config_text);
  if (!config) return std::unexpected(config.error());
  ctx.config = std::move(*config);

  auto capability = shell_json(ctx, "capabilities/main.json");
  if (!capability) return std::unexpected(capability.error());
  auto sets = shell_json(ctx, "permissions.json");
  if (!sets) return std::unexpected(sets.error());
  auto table = resolve_permissions(*capability, *sets);
  if (!table) return std::unexpected(std::move(table.error()).wrap("permissions"));
  ctx.permissions = std::move(*table);

  // Every request falls back to the entry page, so it must be there.
  if (!g_resource_get_info(ctx.interface_files, interface_file_path("index.html").c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE,
                           nullptr, nullptr, nullptr))
    return fail("the embedded interface has no index.html");
  return ctx;
}

void fatal_stop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  // _Exit runs no exit handlers or static destructors and need not flush streams, so the message
  // is flushed here.
  std::fflush(stderr);
  std::_Exit(kFatalStatus);
}

AppContext build_context() {
  struct Job {
    Result<AppContext> result = fail(std::string("not built"));
  } job;

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        pthread_setname_np(pthread_self(), "create-app-ctx");
        auto* j = static_cast<Job*>(p);
        // An exception leaving a thread's start function would terminate the process, so it is
        // turned into an error for the waiting caller.
        try {
          j->result = run::inner();
        } catch (const std::exception& e) {
          j->result = fail(std::string(e.what()));
        }
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  // pthread_create returns its error code instead of setting errno. After a failure there is no
  // thread to join, so this test comes before the join.
  if (rc != 0) fatal_stop(fmt::format("unable to create thread with 8MiB stack: {}", std::strerror(rc)));
  // `job` lives in this stack frame and is written by the thread, so the join must come before the
  // result is read and before this function returns.
  pthread_join(thread, nullptr);
  if (!job.result) fatal_stop("failed to create the generated application context: " + job.result.error().display());
  return std::move(*job.result);
}

}  // namespace velmorada::shell
