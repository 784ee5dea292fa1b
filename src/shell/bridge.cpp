#include "shell/bridge.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "log/log.hpp"
#include "shell/asset_path.hpp"
#include "shell/bridge_message.hpp"
#include "shell/gzip_text.hpp"
#include "shell/held_lines.hpp"
#include "shell/message_reader.hpp"
#include "shell/navigation.hpp"

namespace velmorada::shell {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::shell::bridge";
std::thread::id g_main_thread;
std::atomic<bool> g_answered{false};

// One message's way back to the page. Lives on the event-loop thread: only `send` touches WebKit.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() { release(); }

  // For `page` of `view`: a large answer is held rather than sent, and with `lines`, a plan's
  // lines are held in the shell. Set before the command runs.
  void hold_for(HeldAnswers& held, const void* view, std::uint64_t page, bool large, bool lines) {
    holder_ = Holder{&held, view, page};
    holds_large_.store(large);
    holds_lines_.store(lines);
  }

  // The answer as it goes to the event loop, made on the thread that answers, off the window's
  // main thread: a plan's lines taken out, and one that will be held put in gzip form.
  struct Prepared {
    HeldAnswer answer;
    std::vector<TakenLines> lines;
  };
  Prepared prepare(dispatch::Answer answer) const {
    Prepared out;
    if (answer.ok && holds_lines_.load())
      if (auto without = take_out_lines(answer.json)) {
        answer.json = std::move(without->value);
        out.lines = std::move(without->lines);
      }
    std::string text = reply_text(std::move(answer));
    if (holds_large_.load() && text.size() >= kHeldAnswerMin)
      if (auto packed = gzip_text(text)) {
        out.answer = {std::move(*packed), true};
        return out;
      }
    out.answer = {std::move(text)};
    return out;
  }

  void send(Prepared prepared) {
    if (!reply_) return;  // answered already
    HeldAnswer& answer = prepared.answer;
    // The lines go with the page that asked; once it has gone, its answer no longer matters.
    for (auto& lines : prepared.lines)
      if (!holder_->held->hold_lines(holder_->view, holder_->page, std::move(lines.token), std::move(lines.text))) {
        answer = {reply_text(error_answer("the plan's lines could not be held for the page"))};
        break;
      }
    // Held only while the page that asked is there; else (or without random bits) sent as ever,
    // save one in gzip form, which the page could not read: that says it could not be held.
    std::string text;
    if (holds_large_.load() && (answer.gzipped || answer.text.size() >= kHeldAnswerMin)) {
      if (auto path = holder_->held->hold(holder_->view, holder_->page, answer))
        text = fetch_reply_text(std::string(kAppOrigin) + *path);
      else if (answer.gzipped) text = reply_text(error_answer("the answer could not be held for the page"));
    }
    if (text.empty()) text = std::move(answer.text);
    JSCValue* value = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
    release();
    if (!g_answered.exchange(true)) log::info(kTarget, "first bridge answer");
  }

 private:
  void release() {
    if (reply_) webkit_script_message_reply_unref(reply_);
    if (context_) g_object_unref(context_);
    reply_ = nullptr;
    context_ = nullptr;
  }
  struct Holder {
    HeldAnswers* held;  // the shell's, which outlives every window
    const void* view;
    std::uint64_t page;
  };
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::optional<Holder> holder_;
  std::atomic<bool> holds_large_{false};  // read by `prepare` on the answering thread
  std::atomic<bool> holds_lines_{false};
};

// The lines held for `view` in place of each address `call` names among its arguments. An address
// that holds nothing for the page (let go already, another page's, or never held) fails the call:
// nothing else is sent in their place.
Result<void> put_held_lines(BridgeCall& call, HeldAnswers& held, const void* view) {
  for (const auto& name : call.held_args) {
    const Json* address = call.args.is_object() && call.args.contains(name) ? &call.args[name] : nullptr;
    auto path =
        address && address->is_string() ? app_request_path(address->get_ref<const std::string&>()) : std::nullopt;
    const std::string* lines = path ? held.lines(*path, view) : nullptr;
    if (!lines) return fail("the plan's lines are no longer held for this page: build the plan again");
    call.args[name] = *lines;
  }
  return {};
}

dispatch::Reply make_reply(const std::shared_ptr<PendingReply>& pending) {
  return [pending](dispatch::Answer answer) {
    on_main_thread(
        [pending, prepared = pending->prepare(std::move(answer))]() mutable { pending->send(std::move(prepared)); });
  };
}

}  // namespace

void mark_main_thread() { g_main_thread = std::this_thread::get_id(); }

void on_main_thread(std::function<void()> fn) {
  if (std::this_thread::get_id() == g_main_thread) {
    fn();
    return;
  }
  // An idle source on the default context: the loop's thread runs it, never this one.
  auto* job = new std::function<void()>(std::move(fn));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

Bridge::Bridge(std::string window_label, const Router& router, HeldAnswers& held)
    : window_label_(std::move(window_label)), router_(router), held_(held) {}

void Bridge::attach(WebKitWebView* view) {
  if (view_) {
    g_signal_handlers_disconnect_by_data(view_, this);
    held_.page_left(view_);
  }
  view_ = view;
  if (!view_) return;
  // A page that loads again starts with nothing held: what the page before it asked for is dropped.
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_COMMITTED) static_cast<Bridge*>(self)->held_.page_left(v);
                   }),
                   this);
}

Result<void> Bridge::install(WebKitUserContentManager* content, const AppContext& ctx,
                             const std::vector<std::string>& page_scripts) {
  const char* allow[] = {"velmorada://app/*", nullptr};
  auto add = [&](const std::string& name, const char* world) -> Result<void> {
    auto text = shell_file_text(ctx, name);
    if (!text) return std::unexpected(text.error());
    WebKitUserScript* script =
        world ? webkit_user_script_new_for_world(text->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, allow, nullptr)
              : webkit_user_script_new(text->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    return {};
  };

  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kBridgeHandler).c_str(),
                   G_CALLBACK(on_message), this);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeHandler, kBridgeWorld))
    return fail("the command bridge handler could not be registered");
  // The relay first: the page's side posts through it.
  if (auto r = add("page/bridge_relay.js", kBridgeWorld); !r) return r;
  if (auto r = add("page/bridge_client.js", nullptr); !r) return r;
  for (const auto& name : page_scripts)
    if (auto r = add(name, nullptr); !r) return r;
  return {};
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer self) {
  static_cast<Bridge*>(self)->handle(value, reply);
  return TRUE;
}

void Bridge::handle(JSCValue* value, WebKitScriptMessageReply* reply) {
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  dispatch::Reply answer = make_reply(pending);

  // Only the page of our own origin has the relay; a message while the view shows anything else
  // is refused all the same. Its arguments are never logged.
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  if (!uri || !is_app_origin(uri)) {
    log::warn(kTarget, "bridge message refused: not from the application's page",
              {{"page", log::quoted(uri ? loggable_url(uri) : std::string("(none)"))}});
    answer(error_answer("only the application's own page may invoke commands"));
    return;
  }
  if (!jsc_value_is_string(value)) {
    log::warn(kTarget, "bridge message refused: not a text");
    answer(error_answer("invalid bridge message: expected JSON text"));
    return;
  }
  char* raw = jsc_value_to_string(value);
  std::string text = raw ? raw : "";
  g_free(raw);
  // A message posted in parts: the whole of it, once, for the page that posted it.
  if (auto posted = posted_path(text)) {
    auto whole = held_.take_post(*posted, view_);
    if (!whole) {
      log::warn(kTarget, "bridge message refused: nothing posted there");
      answer(error_answer("invalid bridge message: nothing was posted at that address"));
      return;
    }
    text = std::move(*whole);
  }
  read_message(std::move(text), [this, pending, view = view_, page = held_.page(view_),
                                 answer = std::move(answer)](ParsedMessage call) mutable {
    if (!call) {
      log::warn(kTarget, "bridge message refused", {{"error", log::quoted(call.error().display())}});
      answer(error_answer(call.error().display()));
      return;
    }
    if (call->fetch_large || call->hold_lines)
      pending->hold_for(held_, view, page, call->fetch_large, call->hold_lines);
    if (auto r = put_held_lines(*call, held_, view); !r) {
      answer(error_answer(r.error().display()));
      return;
    }
    router_.route(std::move(*call), window_label_, true, std::move(answer));
  });
}

}  // namespace velmorada::shell
