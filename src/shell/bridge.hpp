#pragma once
// The command bridge of one window's web view: one script message handler with reply, named
// "velmorada", registered in a script world of the shell's own; the relay script in that world
// and the page's side (page/bridge_client.js) are added to the top frame of our origin only.
// Each message is checked (our origin, well-formed), routed, and answered on the event-loop
// thread, whichever thread produced the answer.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "error/error.hpp"
#include "shell/context.hpp"
#include "shell/held_answers.hpp"
#include "shell/router.hpp"

namespace velmorada::shell {

inline constexpr const char* kBridgeHandler = "velmorada";
inline constexpr const char* kBridgeWorld = "velmorada-bridge";

class Bridge {
 public:
  // Large answers the page asks to fetch are held in `held` for it.
  Bridge(std::string window_label, const Router& router, HeldAnswers& held);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Registers the handler and adds the bridge's scripts, then `page_scripts` (resource paths of
  // the shell's bundle, run in the page's world after the bridge is defined).
  Result<void> install(WebKitUserContentManager* content, const AppContext& ctx,
                       const std::vector<std::string>& page_scripts);
  // The web view whose page the messages come from (none when its window has gone).
  void attach(WebKitWebView* view);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  void handle(JSCValue* value, WebKitScriptMessageReply* reply);

  std::string window_label_;
  const Router& router_;
  HeldAnswers& held_;
  WebKitWebView* view_ = nullptr;
};

// Runs `fn` on the event-loop thread: at once when called there, else from the loop's next turn.
void on_main_thread(std::function<void()> fn);
// Remembers the calling thread as the event-loop thread (called once, before the loop runs).
void mark_main_thread();

}  // namespace velmorada::shell
