/*
 * Turns the page's exit and restart commands into calls on the ProcessControl the plugin was
 * given. Arguments are checked before anything is ended, and a failed restart is reported to the
 * page.
 */
#include "framework/plugins/process_plugin.hpp"

#include <limits>

#include "framework/plugins/args.hpp"

namespace quilby::framework::plugins {

using nlohmann::json;

std::map<std::string, CommandBody> ProcessPlugin::commands() {
    std::map<std::string, CommandBody> c;
    c["exit"] = sync_body([this](const json& a, const CommandCaller&) -> Result<json> {
        const Args args("plugin:process|exit", a);
        auto code = args.optional_number("code");
        if (!code) return fail(code.error());
        // Without a code the program ends with 0.
        const double n = code->value_or(0);
        // The range is tested first because casting a double outside int is undefined. Then 3.5 is
        // refused, since the cast gives 3.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max() ||
            n != static_cast<int>(n)) {
            return args.invalid("code", "expected a whole number");
        }
        control_.exit(static_cast<int>(n));
        return nullptr;
    });
    c["restart"] = sync_body([this](const json&, const CommandCaller&) -> Result<json> {
        if (auto r = control_.restart(); !r) return fail(r.error());
        return nullptr;
    });
    return c;
}

}  // namespace quilby::framework::plugins
