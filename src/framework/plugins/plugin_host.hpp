#pragma once
// The door of every "plugin:" command: the capability check first, then the plugin's body.
// A command reaches a body only when its key is in the resolved table for the calling window
// and the caller shows our own pages.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/application.hpp"
#include "framework/capability.hpp"
#include "framework/plugins/dialog_plugin.hpp"
#include "framework/plugins/known_dirs.hpp"
#include "framework/plugins/plugin.hpp"
#include "framework/plugins/process_control.hpp"

namespace quilby::framework::plugins {

struct PluginHostSettings {
    ResolvedCapability capability;
    KnownDirs dirs;
    std::string product_name;
    std::string version;
    std::string identifier;
    nlohmann::json updater;  // the "updater" plugin settings
    ProcessControl process;
    std::optional<DialogScript> dialog_script;
};

class PluginHost {
  public:
    /** Builds the plugins that `app` registered; fails on a scope that does not compile. */
    static Result<std::unique_ptr<PluginHost>> create(Application& app,
                                                      PluginHostSettings settings);

    PluginHost(Application& app, ResolvedCapability capability)
        : app_(app), capability_(std::move(capability)) {}

    void handle(std::string_view cmd, const nlohmann::json& args, const CommandCaller& caller,
                Reply reply);

    /** The commands this program answers, as "plugin:<group>|<command>". */
    std::vector<std::string> built_commands() const;

  private:
    Application& app_;
    ResolvedCapability capability_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    std::map<std::string, std::map<std::string, CommandBody>> groups_;
};

/** The plugin settings of the running program: the folders, the script, the real process. */
PluginHostSettings settings_for(const AppContext& context, std::vector<std::string> argv);

}  // namespace quilby::framework::plugins
