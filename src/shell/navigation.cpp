/*
 * Settles every navigation of a web view in its decide-policy signal: an allowed address loads in
 * place, and the view ignores any other. An ignored address goes to the system browser if the user
 * followed it and the opener scope lists it; otherwise it is logged as refused.
 */
#include "shell/navigation.hpp"

#include "http/http.hpp"
#include "log/log.hpp"
#include "shell/asset_path.hpp"

namespace velmorada::shell {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::shell::navigation";

// Handler state, freed by the closure's destroy notify once the signal connection ends. The table
// is held by reference and must outlive that connection, while the shared pointer keeps the app
// alive.
struct Guard {
  const PermissionTable& permissions;
  std::shared_ptr<app::App> app;
};

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  // A response decision is another type, without a navigation action to read; FALSE leaves it to
  // WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* guard = static_cast<Guard*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string target = uri ? uri : "";

  // A new-window decision fails this test whatever its address, so it is ignored below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && navigation_allowed(target)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // A script can navigate without the user, so scope alone does not send an address to the
  // browser.
  const bool followed = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
                        webkit_navigation_action_is_user_gesture(action);
  webkit_policy_decision_ignore(decision);
  if (followed && in_scope(guard->permissions, "opener", target)) {
    if (auto opened = guard->app->open_url(target); !opened)
      log::warn(kTarget, "could not open link in the browser",
                {{"url", log::quoted(loggable_url(target))}, {"error", log::quoted(opened.error().display())}});
  } else {
    log::warn(kTarget, "navigation refused", {{"url", log::quoted(loggable_url(target))}});
  }
  return TRUE;
}

}  // namespace

// Web addresses without their query and fragment; anything else (data:, blob:, file:) by its
// scheme alone, as its text may be page content.
std::string loggable_url(const std::string& url) {
  if (url.starts_with("https://") || url.starts_with("http://")) return http::redact_url(url);
  // For example, "data:text/html,x" has its colon at index 4 and is logged as "data:…".
  auto colon = url.find(':');
  return colon == std::string::npos ? std::string("(no scheme)") : url.substr(0, colon + 1) + "…";
}

bool navigation_allowed(std::string_view uri) {
  return is_app_origin(uri) || uri == "about:blank" || uri == "about:srcdoc";
}

void guard_navigation(WebKitWebView* view, const PermissionTable& permissions, std::shared_ptr<app::App> app) {
  auto* guard = new Guard{permissions, std::move(app)};
  g_signal_connect_data(
      view, "decide-policy", G_CALLBACK(on_decide_policy), guard,
      [](gpointer p, GClosure*) { delete static_cast<Guard*>(p); }, GConnectFlags(0));
}

}  // namespace velmorada::shell
