#include "support/test_app.hpp"

namespace velmorada::testing {

Json TestApp::plugin_config(std::string_view section) const {
  auto it = config.find(std::string(section));
  return it == config.end() ? Json() : *it;
}

std::expected<std::filesystem::path, std::string> TestApp::app_data_dir() const {
  if (data_dir.empty()) return std::unexpected(std::string("no data directory"));
  return data_dir;
}

std::expected<std::filesystem::path, std::string> TestApp::app_log_dir() const {
  if (log_dir.empty()) return std::unexpected(std::string("no log directory"));
  return log_dir;
}

std::expected<void, std::string> TestApp::notify(const std::string& title, const std::string& body) {
  std::lock_guard lock(mutex_);
  notifications_.push_back({title, body});
  if (notify_fails) return std::unexpected(std::string("notification service unavailable"));
  return {};
}

std::expected<void, std::string> TestApp::open_url(const std::string& url) {
  std::function<void(const std::string&)> open;
  {
    std::lock_guard lock(mutex_);
    opened_.push_back(url);
    open = opener;
  }
  if (open) open(url);
  return {};
}

std::vector<TestApp::Notification> TestApp::notifications() const {
  std::lock_guard lock(mutex_);
  return notifications_;
}

std::vector<std::string> TestApp::opened_urls() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

}  // namespace velmorada::testing
