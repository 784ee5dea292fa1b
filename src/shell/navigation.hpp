#pragma once
// Keeps a web view on the application's own origin: navigations anywhere else, in any frame, are
// refused, and a link the user follows to an address in the opener's scope goes to the system
// browser instead. No new windows are opened.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "app/app.hpp"
#include "shell/permissions.hpp"

namespace velmorada::shell {

void guard_navigation(WebKitWebView* view, const PermissionTable& permissions, std::shared_ptr<app::App> app);

// Whether a frame of the web view may show `uri`: our origin, or an empty document.
bool navigation_allowed(std::string_view uri);

// How an address appears in the log: web addresses without query and fragment, others
// (data:, blob:, file:) by their scheme alone, as their text may be page content.
std::string loggable_url(const std::string& url);

}  // namespace velmorada::shell
