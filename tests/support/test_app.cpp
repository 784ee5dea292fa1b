/*
 * Answers the App interface from plain fields and records notifications and opened URLs under one
 * mutex, handing out copies so tests can read them while commands run.
 */
#include "support/test_app.hpp"

namespace velmorada::testing {

Json TestApp::plugin_config(std::string_view section) const {
  auto it = config.find(std::string(section));
  return it == config.end() ? Json() : *it;
}

Result<std::filesystem::path> TestApp::app_data_dir() const {
  if (data_dir.empty()) return fail("no data directory");
  return data_dir;
}

Result<std::filesystem::path> TestApp::app_log_dir() const {
  if (log_dir.empty()) return fail("no log directory");
  return log_dir;
}

Result<void> TestApp::notify(const std::string& title, const std::string& body) {
  std::lock_guard lock(mutex_);
  // Recorded before the failure check, so a refused notification still shows up.
  notifications_.push_back({title, body});
  if (notify_fails) return fail("notification service unavailable");
  return {};
}

Result<void> TestApp::open_url(const std::string& url) {
  std::function<void(const std::string&)> open;
  {
    std::lock_guard lock(mutex_);
    opened_.push_back(url);
    // Copied under the lock and called after its release: a callback that calls opened_urls()
    // would otherwise block on the mutex.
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
