#pragma once
// An App for tests and the command-line runner: directories of the test's choosing, notifications
// and opened URLs recorded in memory (and optionally handed to a callback).
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/app.hpp"

namespace velmorada::testing {

class TestApp : public app::App {
 public:
  struct Notification {
    std::string title;
    std::string body;
  };

  Json config = Json::object();  // plugin sections by name
  std::filesystem::path data_dir;
  std::filesystem::path log_dir;
  bool notify_fails = false;
  std::function<void(const std::string& url)> opener;  // plays the browser, when set

  Json plugin_config(std::string_view section) const override;
  Result<std::filesystem::path> app_data_dir() const override;
  Result<std::filesystem::path> app_log_dir() const override;
  Result<void> notify(const std::string& title, const std::string& body) override;
  Result<void> open_url(const std::string& url) override;

  std::vector<Notification> notifications() const;
  std::vector<std::string> opened_urls() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Notification> notifications_;
  std::vector<std::string> opened_;
};

}  // namespace velmorada::testing
