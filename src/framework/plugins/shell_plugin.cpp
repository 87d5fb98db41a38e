/*
 * Answers the page's request to open an address. The command reads "path" and passes it to open,
 * which runs checked_open_address and hands the launcher just what passed. The launcher is GIO's
 * default handler unless the constructor was given another one.
 */
#include "framework/plugins/shell_plugin.hpp"

#include <fmt/format.h>
#include <gio/gio.h>

#include "framework/gobject_ptr.hpp"
#include "framework/plugins/args.hpp"

namespace quilby::framework::plugins {

using nlohmann::json;

// Returns the text unchanged when it is accepted; parsing serves to judge it, not to rewrite it.
Result<std::string> checked_open_address(std::string_view address) {
    const std::string text(address);
    // Read as unsigned, so UTF-8 bytes from 0x80 up do not turn negative and fail the test.
    // Refusing byte 0 also ensures that c_str() below covers the whole text.
    for (const unsigned char ch : text) {
        if (ch <= 0x20 || ch == 0x7f)
            return fail("the address contains spaces or control characters");
    }
    GError* raw = nullptr;
    GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, &raw);
    GErrorPtr error(raw);
    if (uri == nullptr) {
        return fail(fmt::format("not a valid address: {}", error ? error->message : text));
    }
    // Lower-cased so that "HTTPS" and "https" are judged alike.
    const GCharPtr lower(g_ascii_strdown(g_uri_get_scheme(uri), -1));
    const std::string scheme = lower ? lower.get() : "";
    // host and the path belong to uri, so both tests must be finished before the unref.
    const char* host = g_uri_get_host(uri);
    const bool has_host = host != nullptr && *host != '\0';
    const bool has_path = *g_uri_get_path(uri) != '\0';
    g_uri_unref(uri);
    if (scheme == "http" || scheme == "https") {
        if (!has_host) return fail("a web address needs a host");
        return text;
    }
    if (scheme == "mailto" || scheme == "tel") {
        // A bare "mailto:" or "tel:" has an empty path and names nobody to write to or call.
        if (!has_path) return fail(fmt::format("a {} address needs a target", scheme));
        return text;
    }
    return fail(fmt::format(
        "addresses of scheme \"{}\" are not opened; only http, https, mailto and tel", scheme));
}

Result<void> ShellPlugin::launch_default(const std::string& address) {
    GError* raw = nullptr;
    const gboolean ok = g_app_info_launch_default_for_uri(address.c_str(), nullptr, &raw);
    // Takes over the GError, so it is freed on every return.
    GErrorPtr error(raw);
    if (!ok) {
        return fail(
            fmt::format("cannot open {}: {}", address, error ? error->message : "no handler"));
    }
    return {};
}

std::map<std::string, CommandBody> ShellPlugin::commands() {
    std::map<std::string, CommandBody> c;
    c["open"] = sync_body([this](const json& a, const CommandCaller&) -> Result<json> {
        const Args args("plugin:shell|open", a);
        auto path = args.text("path");
        if (!path) return fail(path.error());
        // Choosing the program would be starting a program; the default handler only.
        if (args.has("with")) return args.invalid("with", "choosing the program is not supported");
        if (auto r = open(*path); !r) return fail(r.error());
        return nullptr;
    });
    return c;
}

// Other C++ callers get the same check as the page, because it sits here and not in the command.
Result<void> ShellPlugin::open(std::string_view address) {
    auto checked = checked_open_address(address);
    if (!checked) return fail(checked.error());
    return launch_(*checked);
}

}  // namespace quilby::framework::plugins
