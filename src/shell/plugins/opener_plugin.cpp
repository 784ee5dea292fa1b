/*
 * Opens a URL for the page after three checks in turn: the arguments must read, no program may be
 * named, and the URL must lie in the permission table's scope for this group. Each failed check
 * replies with an error and still returns true, because the command was recognised. setup must run
 * first, as invoke dereferences both pointers it stores.
 */
#include "shell/plugins/opener_plugin.hpp"

#include <fmt/format.h>

#include "args/args.hpp"
#include "http/http.hpp"
#include "log/log.hpp"
#include "shell/bridge_message.hpp"
#include "shell/permissions.hpp"

namespace velmorada::shell {

Result<void> OpenerPlugin::setup(PluginHost& host) {
  permissions_ = &host.permissions;
  app_ = host.app;
  return {};
}

bool OpenerPlugin::invoke(const PluginCall& call) {
  if (call.command != "open_url") return false;
  args::Args a(call.name, &call.args);
  auto read = args::read_all(a.text("url"), a.opt_text("with"));
  if (!read) {
    call.reply(error_answer(read.error().display()));
    return true;
  }
  const auto& [url, with] = *read;
  // Only the system's default handler opens URLs; naming a program to run is not offered.
  if (with) {
    call.reply(error_answer("opening a URL with a chosen program is not available"));
    return true;
  }
  if (!in_scope(*permissions_, group(), url)) {
    call.reply(error_answer(fmt::format("URL {} is not allowed by the opener's scope", url)));
    return true;
  }
  auto opened = app_->open_url(url);
  if (!opened) {
    // The log gets the redacted URL, the page only the error text.
    log::warn("velmorada_lib::shell::opener", "could not open URL",
              {{"url", log::quoted(http::redact_url(url))}, {"error", log::quoted(opened.error().display())}});
    call.reply(error_answer(opened.error().display()));
  } else {
    call.reply(ok_answer(Json()));
  }
  return true;
}

}  // namespace velmorada::shell
