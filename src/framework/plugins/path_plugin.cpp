/*
 * Serves the page's path commands as synchronous bodies, mostly thin wrappers around the
 * posix_path functions. Arguments are read through Args, and an argument error is returned as the
 * command's error. Only resolve_directory uses the folders held by the plugin, and only resolve
 * reads the process's working directory.
 */
#include "framework/plugins/path_plugin.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

#include "framework/plugins/args.hpp"
#include "framework/plugins/posix_path.hpp"

namespace quilby::framework::plugins {
namespace {

using nlohmann::json;

// Wraps f for commands with one "path" argument. f also gets the whole argument object, which
// basename needs for "ext". The command pointer is kept, not its text, so it must point to a
// string that outlives the body, as a literal does.
template <class F>
CommandBody on_path(const char* command, F f) {
    return sync_body([command, f](const json& a, const CommandCaller&) -> Result<json> {
        auto path = Args(fmt::format("plugin:path|{}", command), a).text("path");
        if (!path) return fail(path.error());
        return f(*path, a);
    });
}

CommandBody on_paths(const char* command, std::string (*f)(std::span<const std::string>)) {
    return sync_body([command, f](const json& a, const CommandCaller&) -> Result<json> {
        auto paths = Args(fmt::format("plugin:path|{}", command), a).texts("paths");
        if (!paths) return fail(paths.error());
        return f(*paths);
    });
}

std::string resolve_from_cwd(std::span<const std::string> parts) {
    std::error_code ec;
    // Read at each call, so a changed working directory counts. If it cannot be read, for example
    // because it was removed, the parts are resolved from "/".
    const auto cwd = std::filesystem::current_path(ec);
    return posix_path::resolve(parts, ec ? "/" : cwd.native());
}

}  // namespace

std::map<std::string, CommandBody> PathPlugin::commands() {
    std::map<std::string, CommandBody> c;
    c["resolve_directory"] = sync_body([this](const json& a, const CommandCaller&) -> Result<json> {
        const Args args("plugin:path|resolve_directory", a);
        auto name = args.text("directory");
        if (!name) return fail(name.error());
        auto sub = args.optional_text("path");
        if (!sub) return fail(sub.error());
        const auto dir = dirs_.by_name(*name);
        if (!dir) return fail(fmt::format("unknown folder {}", *name));
        // sub is an optional inside a result: a missing path and an empty one both mean the folder
        // itself.
        if (!*sub || (*sub)->empty()) return dir->native();
        const std::string parts[] = {dir->native(), **sub};
        return posix_path::join(parts);
    });
    c["join"] = on_paths("join", &posix_path::join);
    c["resolve"] = on_paths("resolve", &resolve_from_cwd);
    c["normalize"] = on_path("normalize", [](const std::string& p, const json&) -> Result<json> {
        return posix_path::normalize(p);
    });
    c["dirname"] = on_path("dirname", [](const std::string& p, const json&) -> Result<json> {
        return posix_path::dirname(p);
    });
    c["extname"] = on_path("extname", [](const std::string& p, const json&) -> Result<json> {
        return posix_path::extname(p);
    });
    c["is_absolute"] =
        on_path("is_absolute", [](const std::string& p, const json&) -> Result<json> {
            return posix_path::is_absolute(p);
        });
    c["basename"] = on_path("basename", [](const std::string& p, const json& a) -> Result<json> {
        auto ext = Args("plugin:path|basename", a).optional_text("ext");
        if (!ext) return fail(ext.error());
        return posix_path::basename(p, ext->value_or(""));
    });
    return c;
}

}  // namespace quilby::framework::plugins
