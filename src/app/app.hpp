#pragma once
// What the few commands that need "the application itself" may ask of it: the built-in
// configuration's plugin sections, the per-application directories, notifications and the opener.
// The desktop shell provides the real one; tests and the command-line runner provide their own.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "error/error.hpp"
#include "wire/json_read.hpp"

namespace velmorada::app {

class App {
 public:
  virtual ~App() = default;
  // A plugin section of the configuration ("velmorada-bridge", "updater"); null when absent.
  virtual Json plugin_config(std::string_view section) const = 0;
  virtual Result<std::filesystem::path> app_data_dir() const = 0;
  virtual Result<std::filesystem::path> app_log_dir() const = 0;
  // Shows a desktop notification; fails when the notification service refused or is absent.
  virtual Result<void> notify(const std::string& title, const std::string& body) = 0;
  // Hands a URL to the system's default browser.
  virtual Result<void> open_url(const std::string& url) = 0;
};

}  // namespace velmorada::app
