#pragma once
// The two desktop services the program uses directly: a notification through the freedesktop
// notification service on the session bus, and a URL handed to the system's default handler.
// Both may be called from any thread; a failure comes back as text, never ends the program.
#include <expected>
#include <string>
#include "error/error.hpp"

namespace velmorada::shell {

Result<void> send_notification(const std::string& app_name, const std::string& icon, const std::string& title,
                               const std::string& body);

Result<void> open_with_default_handler(const std::string& url);

}  // namespace velmorada::shell
