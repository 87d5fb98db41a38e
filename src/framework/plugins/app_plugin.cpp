#include "framework/plugins/app_plugin.hpp"

namespace quilby::framework::plugins {

using nlohmann::json;

std::map<std::string, CommandBody> AppPlugin::commands() {
    const auto answer = [](std::string value) {
        return sync_body([value = std::move(value)](
                             const json&, const CommandCaller&) -> Result<json> { return value; });
    };
    std::map<std::string, CommandBody> c;
    c["name"] = answer(identity_.name);
    c["version"] = answer(identity_.version);
    c["identifier"] = answer(identity_.identifier);
    // The framework is built with the program, so it carries the program's version.
    c["framework_version"] = answer(identity_.version);
    return c;
}

}  // namespace quilby::framework::plugins
