/*
 * Answers the page's notification commands. The two permission commands are answered at once,
 * while notify reads its options, then hands the note to a detached thread that calls the app and
 * sends the reply. setup must run before notify, since it fills the app pointer that the thread
 * copies.
 */
#include "shell/plugins/notification_plugin.hpp"

#include <thread>

#include "args/args.hpp"
#include "log/log.hpp"
#include "shell/bridge_message.hpp"

namespace velmorada::shell {
namespace {

struct Notification {
  std::string title;
  std::string body;
};

Result<Notification> read_notification(const PluginCall& call) {
  args::Args a(call.name, &call.args);
  // The fields sit one level down, as in {"options": {"title": "Saved", "body": "a.csv"}}; `o`
  // points into `options`, so `options` must stay in scope until read_all is done.
  auto options = a.get("options", wire::read_any);
  if (!options) return std::unexpected(std::move(options.error()));
  args::Args o(call.name, &*options);
  auto read = args::read_all(o.text("title"), o.opt_text("body"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [title, body] = std::move(*read);
  return Notification{std::move(title), std::move(body).value_or("")};
}

}  // namespace

Result<void> NotificationPlugin::setup(PluginHost& host) {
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
    auto note = read_notification(call);
    if (!note) {
      call.reply(error_answer(note.error().display()));
      return true;
    }
    // The notification service may be slow or absent; the page never waits on the event loop for it.
    std::thread([app = app_, note = std::move(*note), reply = call.reply] {
      // The thread holds its own app pointer, note and reply, so nothing here depends on `call` or
      // the plugin once invoke has returned.
      auto sent = app->notify(note.title, note.body);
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
