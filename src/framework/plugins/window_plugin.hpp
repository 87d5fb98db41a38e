#pragma once
// What a GTK window can say about itself, and full-screen switching.
#include "framework/plugins/plugin.hpp"

namespace quilby::framework::plugins {

class WindowPlugin : public Plugin {
  public:
    explicit WindowPlugin(Application& app) : app_(app) {}
    std::map<std::string, CommandBody> commands() override;

  private:
    Application& app_;
};

}  // namespace quilby::framework::plugins
