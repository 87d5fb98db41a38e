/*
 * Builds the plugin set for an application and routes page commands to it. settings_for gathers
 * the configuration, the folders and the dialog script; create turns them into plugins and stores
 * each command table under its group. handle authorizes a command, splits its name and runs the
 * body found in the table. Refusals are answered by handle itself, and once a body runs, answering
 * is its task.
 */
#include "framework/plugins/plugin_host.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "framework/plugins/app_plugin.hpp"
#include "framework/plugins/fs_plugin.hpp"
#include "framework/plugins/notification_plugin.hpp"
#include "framework/plugins/path_plugin.hpp"
#include "framework/plugins/process_plugin.hpp"
#include "framework/plugins/shell_plugin.hpp"
#include "framework/plugins/updater_plugin.hpp"
#include "framework/plugins/window_plugin.hpp"
#include "framework/updater/https_fetch.hpp"

namespace quilby::framework::plugins {
namespace {

using nlohmann::json;

// Groups that belong to the framework itself rather than to a registered plugin.
bool is_core_group(std::string_view group) {
    // Decides the wording of a refusal in handle: "menu" without a table is reported as not
    // supported, while a missing "dialog" is reported as a plugin that is not registered.
    for (const char* g :
         {"path", "window", "app", "event", "webview", "image", "resources", "menu", "tray"}) {
        if (group == g) return true;
    }
    return false;
}

}  // namespace

Result<std::unique_ptr<PluginHost>> PluginHost::create(Application& app, PluginHostSettings s) {
    // Compiled before the capability is moved into the host below, and even when "fs" is not
    // registered, so a bad scope entry stops creation either way.
    auto scope =
        FsScope::create(s.capability.scope_allow["fs"], s.capability.scope_deny["fs"], s.dirs);
    if (!scope) return fail(scope.error());
    auto host = std::make_unique<PluginHost>(app, std::move(s.capability));
    // Shared by the dialog and fs plugins, so that a path picked through one can be written
    // through the other.
    auto picked = std::make_shared<PickedPaths>();
    const auto add = [&](const std::string& group, std::unique_ptr<Plugin> plugin) {
        host->groups_[group] = plugin->commands();
        // Command bodies may hold a pointer to their plugin, as resolve_directory in PathPlugin
        // does, so the host must keep the plugin alive beside its table.
        host->plugins_.push_back(std::move(plugin));
    };
    add("path", std::make_unique<PathPlugin>(s.dirs));
    add("window", std::make_unique<WindowPlugin>(app));
    add("app", std::make_unique<AppPlugin>(AppIdentity{s.product_name, s.version, s.identifier}));
    for (const auto& name : app.plugins()) {
        if (name == "shell") {
            // The raw pointer taken below stays valid when the unique_ptr moves into the host,
            // since the object itself does not move. The opener may be used only as long as the
            // host keeps the plugin.
            auto shell = std::make_unique<ShellPlugin>();
            // A page's new window for a web address opens where a link would.
            app.link_opener([opener = shell.get()](const std::string& uri) {
                if (auto r = opener->open(uri); !r) std::fprintf(stderr, "%s\n", r.error().c_str());
            });
            add(name, std::move(shell));
        } else if (name == "process") {
            add(name, std::make_unique<ProcessPlugin>(s.process));
        } else if (name == "dialog") {
            add(name,
                std::make_unique<DialogPlugin>(app, picked, s.dirs, std::move(s.dialog_script)));
        } else if (name == "fs") {
            add(name, std::make_unique<FsPlugin>(std::move(*scope), s.dirs, picked));
        } else if (name == "notification") {
            add(name, std::make_unique<NotificationPlugin>(s.product_name));
        } else if (name == "updater") {
            updater::init_https();
            add(name, std::make_unique<UpdaterPlugin>(
                          updater::UpdaterSettings::from_config(s.updater, s.version, s.dirs.temp),
                          s.process));
        } else {
            return fail(fmt::format("unknown plugin {}", name));
        }
    }
    return host;
}

void PluginHost::handle(std::string_view cmd, const json& args, const CommandCaller& caller,
                        Reply reply) {
    // Judged from the caller's address on each call, not once per window.
    const ExecutionContext context =
        app_.is_own_content(caller.uri) ? ExecutionContext::local : ExecutionContext::remote;
    // Comes before the name is split or looked up, so a refused command never reaches the tables.
    if (auto allowed = authorize(capability_, cmd, caller.window_label, context); !allowed) {
        return reply(fail(allowed.error()));
    }
    // "plugin:<group>|<command>"
    const std::string_view name = cmd.substr(std::string_view("plugin:").size());
    // cmd must already begin with "plugin:", as the prefix is cut by length and not compared.
    // "plugin:path|join" leaves "path|join", with the bar at 4, group "path" and command "join".
    const auto bar = name.find('|');
    if (bar == std::string_view::npos) return reply(fail(fmt::format("malformed command {}", cmd)));
    const std::string group(name.substr(0, bar));
    const std::string command(name.substr(bar + 1));
    const auto g = groups_.find(group);
    if (g == groups_.end()) {
        if (is_core_group(group)) {
            return reply(fail(fmt::format("{} is not supported by this program", cmd)));
        }
        return reply(fail(fmt::format("{} refused: the {} plugin is not registered", cmd, group)));
    }
    const auto body = g->second.find(command);
    if (body == g->second.end()) {
        return reply(fail(fmt::format("{} is not supported by this program", cmd)));
    }
    body->second(args, caller, std::move(reply));
}

// Lists what has a body, without regard to what the capability permits.
std::vector<std::string> PluginHost::built_commands() const {
    std::vector<std::string> out;
    for (const auto& [group, commands] : groups_) {
        for (const auto& [command, body] : commands)
            out.push_back(fmt::format("plugin:{}|{}", group, command));
    }
    return out;
}

PluginHostSettings settings_for(const AppContext& context, std::vector<std::string> argv) {
    const AppConfig& config = context.config;
    std::optional<DialogScript> script;
    // Only an unset variable leaves the settings without a script; one set to an empty text is
    // still parsed.
    if (const char* text = std::getenv(DIALOG_SCRIPT_ENV); text != nullptr) {
        auto parsed = DialogScript::parse(text);
        if (parsed) {
            script = std::move(*parsed);
        } else {
            // Shown, and every dialog refused: an automated run must not hang on a real dialog.
            std::fprintf(stderr, "%s\n", parsed.error().c_str());
            script = DialogScript{};
        }
    }
    // The context is const, so its capability is copied and the host can later move its own copy.
    // A configuration with no "updater" section passes on an empty object.
    return PluginHostSettings{
        .capability = context.capability,
        .dirs = KnownDirs::for_user(config.identifier),
        .product_name = config.product_name,
        .version = config.version,
        .identifier = config.identifier,
        .updater = config.plugins.value("updater", json::object()),
        .process = ProcessControl::for_this_process(std::move(argv)),
        .dialog_script = std::move(script),
    };
}

}  // namespace quilby::framework::plugins
