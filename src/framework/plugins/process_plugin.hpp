/*
 * Declares the plugin that ends or restarts the program through a ProcessControl it owns, so tests
 * can pass in harmless functions.
 */
#pragma once
#include "framework/plugins/plugin.hpp"
#include "framework/plugins/process_control.hpp"

namespace quilby::framework::plugins {

class ProcessPlugin : public Plugin {
  public:
    explicit ProcessPlugin(ProcessControl control) : control_(std::move(control)) {}
    std::map<std::string, CommandBody> commands() override;

  private:
    ProcessControl control_;
};

}  // namespace quilby::framework::plugins
