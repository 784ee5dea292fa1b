/*
 * Turns the page's store commands into calls on SettingsStores: each known command reads its
 * arguments, runs one store operation and replies with the result converted by `answer`. setup
 * creates the stores and must come before invoke, which dereferences them.
 */
#include "shell/plugins/store_plugin.hpp"

#include "args/args.hpp"
#include "shell/bridge_message.hpp"

namespace velmorada::shell {
namespace {

// Converts a store result to a reply: an error becomes its display text, a value becomes JSON, and
// success without a value becomes null, since a void result has nothing to dereference.
template <class T>
dispatch::Answer answer(const Result<T>& r) {
  if (!r) return error_answer(r.error().display());
  if constexpr (std::is_void_v<T>) return ok_answer(Json());
  else return ok_answer(Json(*r));
}

// The store's answer to arguments that read, else the argument failure.
template <class... T, class F>
dispatch::Answer answer(Result<std::tuple<T...>> read, F run) {
  // A failed read returns here, so `run` never sees partial arguments; otherwise std::apply
  // spreads the tuple, such as (rid, key), over its parameters.
  if (!read) return error_answer(read.error().display());
  return answer(std::apply(run, std::move(*read)));
}

}  // namespace

Result<void> StorePlugin::setup(PluginHost& host) {
  std::shared_ptr<app::App> app = host.app;
  // The lambda shares ownership of the app and asks for the directory when it is called, not
  // during setup, so a failure there is reported by load.
  stores_ = std::make_unique<SettingsStores>([app]() -> Result<std::filesystem::path> {
    auto dir = app->app_data_dir();
    if (!dir) return std::unexpected(std::move(dir.error()));
    return std::move(*dir);
  });
  return {};
}

bool StorePlugin::invoke(const PluginCall& call) {
  args::Args a(call.name, &call.args);
  auto rid = [&] { return a.get("rid", wire::read_u32); };
  if (call.command == "load") {
    call.reply(answer(args::read_all(a.text("path")), [&](const std::string& path) { return stores_->load(path); }));
  } else if (call.command == "get") {
    call.reply(answer(args::read_all(rid(), a.text("key")),
                      [&](std::uint32_t r, const std::string& key) { return stores_->get(r, key); }));
  } else if (call.command == "set") {
    call.reply(answer(
        args::read_all(rid(), a.text("key"), a.raw("value")),
        [&](std::uint32_t r, const std::string& key, Json value) { return stores_->set(r, key, std::move(value)); }));
  } else if (call.command == "delete") {
    call.reply(answer(args::read_all(rid(), a.text("key")),
                      [&](std::uint32_t r, const std::string& key) { return stores_->remove(r, key); }));
  } else if (call.command == "save") {
    call.reply(answer(args::read_all(rid()), [&](std::uint32_t r) { return stores_->save(r); }));
  } else {
    return false;
  }
  return true;
}

void StorePlugin::on_exit() {
  // The pointer is null until setup has run.
  if (stores_) stores_->save_all();
}

}  // namespace velmorada::shell
