#pragma once
// The application's own origin, velmorada://app: serves the embedded interface files to the web
// view, registered secure (so the page is a secure context) and CORS-enabled (so module scripts
// and fonts load from it), and the answers held for the application's page (held_answers.hpp).
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "shell/held_answers.hpp"

namespace velmorada::shell {

// `held` outlives the web context's use of the scheme (the shell's, for the process).
void register_app_scheme(WebKitWebContext* context, GResource* interface_files, HeldAnswers& held);

}  // namespace velmorada::shell
