/*
 * Keeps one copy of the identity for the plugin's life; commands() copies its texts into the
 * command bodies, so they don't read identity_ when called.
 */
#pragma once
// The application's identity for the page.
#include <string>

#include "framework/plugins/plugin.hpp"

namespace quilby::framework::plugins {

struct AppIdentity {
    std::string name;
    std::string version;
    std::string identifier;
};

class AppPlugin : public Plugin {
  public:
    explicit AppPlugin(AppIdentity identity) : identity_(std::move(identity)) {}
    std::map<std::string, CommandBody> commands() override;

  private:
    AppIdentity identity_;
};

}  // namespace quilby::framework::plugins
