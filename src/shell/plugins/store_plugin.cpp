#include "shell/plugins/store_plugin.hpp"

#include "commands/args.hpp"
#include "shell/bridge_message.hpp"

namespace velmorada::shell {
namespace {

template <class T>
Answer answer(const std::expected<T, std::string>& r) {
  if (!r) return error_answer(r.error());
  if constexpr (std::is_void_v<T>) return ok_answer(Json());
  else return ok_answer(Json(*r));
}

}  // namespace

std::expected<void, std::string> StorePlugin::setup(PluginHost& host) {
  std::shared_ptr<App> app = host.app;
  stores_ = std::make_unique<SettingsStores>([app]() -> std::expected<std::filesystem::path, std::string> {
    auto dir = app->app_data_dir();
    if (!dir) return std::unexpected(dir.error().display());
    return std::move(*dir);
  });
  return {};
}

bool StorePlugin::invoke(const PluginCall& call) {
  Args a(call.name, &call.args);
  if (call.command == "load") {
    call.reply(answer(stores_->load(a.text("path"))));
  } else if (call.command == "get") {
    auto rid = a.get("rid", wire::read_u32);
    call.reply(answer(stores_->get(rid, a.text("key"))));
  } else if (call.command == "set") {
    auto rid = a.get("rid", wire::read_u32);
    auto key = a.text("key");
    call.reply(answer(stores_->set(rid, key, a.raw("value"))));
  } else if (call.command == "delete") {
    auto rid = a.get("rid", wire::read_u32);
    call.reply(answer(stores_->remove(rid, a.text("key"))));
  } else if (call.command == "save") {
    call.reply(answer(stores_->save(a.get("rid", wire::read_u32))));
  } else {
    return false;
  }
  return true;
}

void StorePlugin::on_exit() {
  if (stores_) stores_->save_all();
}

}  // namespace velmorada::shell
