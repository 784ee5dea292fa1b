#pragma once
// Desktop notifications for the page: the permission query (always granted), the request, and
// notify, which goes to the desktop's notification service off the event-loop thread. Its page
// script maps the page's `Notification` onto these commands.
#include "error/error.hpp"
#include "shell/plugin.hpp"

namespace velmorada::shell {

class NotificationPlugin : public Plugin {
 public:
  std::string_view group() const override { return "notification"; }
  Result<void> setup(PluginHost& host) override;
  std::vector<std::string> page_scripts() const override;
  bool invoke(const PluginCall& call) override;

 private:
  std::shared_ptr<app::App> app_;
};

}  // namespace velmorada::shell
