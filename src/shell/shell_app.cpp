#include "shell/shell_app.hpp"

#include "shell/desktop.hpp"

namespace velmorada::shell {

ShellApp::ShellApp(const AppConfig& config, std::expected<AppDirs, std::string> dirs)
    : config_(config), dirs_(std::move(dirs)) {}

Json ShellApp::plugin_config(std::string_view section) const { return config_.plugin_section(section); }

std::expected<std::filesystem::path, std::string> ShellApp::app_data_dir() const {
  if (!dirs_) return std::unexpected(dirs_.error());
  return dirs_->data;
}

std::expected<std::filesystem::path, std::string> ShellApp::app_log_dir() const {
  if (!dirs_) return std::unexpected(dirs_.error());
  return dirs_->log;
}

std::expected<void, std::string> ShellApp::notify(const std::string& title, const std::string& body) {
  return send_notification(config_.product_name, config_.identifier, title, body);
}

std::expected<void, std::string> ShellApp::open_url(const std::string& url) { return open_with_default_handler(url); }

}  // namespace velmorada::shell
