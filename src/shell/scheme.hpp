#pragma once
// The application's own origin, velmorada://app: serves the embedded interface files to the web
// view, registered secure (so the page is a secure context) and CORS-enabled (so module scripts
// and fonts load from it).
#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace velmorada::shell {

void register_app_scheme(WebKitWebContext* context, GResource* interface_files);

}  // namespace velmorada::shell
