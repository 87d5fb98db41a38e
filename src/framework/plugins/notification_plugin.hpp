#pragma once
// Desktop notifications through the session's notification service (the freedesktop D-Bus
// interface). A Linux desktop asks no permission for them.
#include <string>

#include "framework/plugins/plugin.hpp"

namespace quilby::framework::plugins {

class NotificationPlugin : public Plugin {
  public:
    explicit NotificationPlugin(std::string app_name) : app_name_(std::move(app_name)) {}
    std::map<std::string, CommandBody> commands() override;

  private:
    std::string app_name_;
};

}  // namespace quilby::framework::plugins
