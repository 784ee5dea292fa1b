#include "shell/plugins/notification_plugin.hpp"

#include <thread>

#include "commands/args.hpp"
#include "log/log.hpp"
#include "shell/bridge_message.hpp"

namespace velmorada::shell {

std::expected<void, std::string> NotificationPlugin::setup(PluginHost& host) {
  app_ = host.app;
  return {};
}

std::vector<std::string> NotificationPlugin::page_scripts() const { return {"page/notification.js"}; }

bool NotificationPlugin::invoke(const PluginCall& call) {
  if (call.command == "is_permission_granted") {
    call.reply(ok_answer(true));
  } else if (call.command == "request_permission") {
    call.reply(ok_answer("granted"));
  } else if (call.command == "notify") {
    Args a(call.name, &call.args);
    const Json options = a.get("options", wire::read_any);
    Args o(call.name, &options);
    std::string title = o.text("title");
    std::string body = o.opt_text("body").value_or("");
    // The notification service may be slow or absent; the page never waits on the event loop for it.
    std::thread([app = app_, title = std::move(title), body = std::move(body), reply = call.reply] {
      auto sent = app->notify(title, body);
      if (!sent) {
        log::warn("velmorada_lib::shell::notification", "notification not shown",
                  {{"error", log::quoted(sent.error().display())}});
        reply(error_answer(sent.error().display()));
      } else {
        reply(ok_answer(Json()));
      }
    }).detach();
  } else {
    return false;
  }
  return true;
}

}  // namespace velmorada::shell
