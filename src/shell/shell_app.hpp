#pragma once
// The application as the desktop shell provides it to the commands: the configuration's plugin
// sections, the per-application directories named after the identifier, notifications over the
// session bus and the system browser.
#include "app/app.hpp"
#include "error/error.hpp"
#include "shell/app_dirs.hpp"
#include "shell/config.hpp"

namespace velmorada::shell {

class ShellApp : public app::App {
 public:
  ShellApp(const AppConfig& config, Result<AppDirs> dirs);

  Json plugin_config(std::string_view section) const override;
  Result<std::filesystem::path> app_data_dir() const override;
  Result<std::filesystem::path> app_log_dir() const override;
  Result<void> notify(const std::string& title, const std::string& body) override;
  Result<void> open_url(const std::string& url) override;

 private:
  const AppConfig& config_;
  Result<AppDirs> dirs_;
};

}  // namespace velmorada::shell
