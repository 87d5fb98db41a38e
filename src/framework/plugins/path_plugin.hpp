#pragma once
// Path arithmetic and the well-known folders for the page.
#include "framework/plugins/known_dirs.hpp"
#include "framework/plugins/plugin.hpp"

namespace quilby::framework::plugins {

class PathPlugin : public Plugin {
  public:
    explicit PathPlugin(KnownDirs dirs) : dirs_(std::move(dirs)) {}
    std::map<std::string, CommandBody> commands() override;

  private:
    KnownDirs dirs_;
};

}  // namespace quilby::framework::plugins
