/*
 * Hands commands the desktop's configuration, directories and services, passing each failure back
 * as an error value. A failure to work out the directories is stored at construction and reported
 * by each directory call, so the application can still start without them.
 */
#include "shell/shell_app.hpp"

#include "shell/desktop.hpp"

namespace velmorada::shell {

// The configuration is held by reference and must outlive this object.
ShellApp::ShellApp(const AppConfig& config, Result<AppDirs> dirs) : config_(config), dirs_(std::move(dirs)) {}

Json ShellApp::plugin_config(std::string_view section) const { return config_.plugin_section(section); }

Result<std::filesystem::path> ShellApp::app_data_dir() const {
  if (!dirs_) return std::unexpected(dirs_.error());
  return dirs_->data;
}

Result<std::filesystem::path> ShellApp::app_log_dir() const {
  if (!dirs_) return std::unexpected(dirs_.error());
  return dirs_->log;
}

Result<void> ShellApp::notify(const std::string& title, const std::string& body) {
  if (auto sent = send_notification(config_.product_name, config_.identifier, title, body); !sent)
    return std::unexpected(std::move(sent.error()));
  return {};
}

Result<void> ShellApp::open_url(const std::string& url) {
  if (auto opened = open_with_default_handler(url); !opened) return std::unexpected(std::move(opened.error()));
  return {};
}

}  // namespace velmorada::shell
