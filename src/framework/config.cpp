/*
 * Reads three JSON texts into one AppConfig and checks the version, the development address and
 * the window labels on the way. parse_config calls the helpers as it goes and stops at the first
 * failure. Helpers may throw on a missing key or a wrong type, because parse_config catches this
 * and returns an error.
 */
#include "framework/config.hpp"

#include <fmt/format.h>

namespace quilby::framework {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

Result<WindowConfig> parse_window(const json& w) {
    WindowConfig c;
    c.label = w.at("label").get<std::string>();
    if (c.label.empty()) return fail("window label must not be empty");
    c.url = w.value("url", "index.html");
    c.title = w.value("title", "");
    // The member's own initial value serves as the default, so an absent width stays 800.
    c.width = w.value("width", c.width);
    c.height = w.value("height", c.height);
    c.min_width = w.value("minWidth", c.min_width);
    c.min_height = w.value("minHeight", c.min_height);
    c.center = w.value("center", c.center);
    c.drag_drop_enabled = w.value("dragDropEnabled", c.drag_drop_enabled);
    return c;
}

// Accepts exactly three dotted runs of digits. "1.2.3" ends with two dots counted and one digit
// pending; "1.2" has too few dots, "1..2" meets a dot with no digits before it, and "1.2.3-beta"
// stops at the hyphen.
bool is_semver(std::string_view v) {
    int parts = 0;
    size_t digits = 0;
    for (char ch : v) {
        if (ch >= '0' && ch <= '9') {
            ++digits;
        } else if (ch == '.' && digits > 0) {
            ++parts;
            digits = 0;
        } else {
            return false;
        }
    }
    return parts == 2 && digits > 0;
}

}  // namespace

// For example, "img-src" with the sources "'self'" and "data:" becomes "img-src 'self' data:". A
// directive with an empty list is written as its bare name.
std::string policy_text(const ordered_json& directives) {
    std::string out;
    for (const auto& [directive, sources] : directives.items()) {
        if (!out.empty()) out += "; ";
        out += directive;
        for (const auto& s : sources) (out += ' ') += s.get<std::string>();
    }
    return out;
}

Result<AppConfig> parse_config(std::string_view app_json, std::string_view security_json,
                               std::string_view plugins_json) {
    try {
        const json app = json::parse(app_json);
        // The ordered type keeps the directives as written; plain json would sort them by name.
        const ordered_json security = ordered_json::parse(security_json);
        AppConfig c;
        c.product_name = app.at("productName").get<std::string>();
        c.version = app.at("version").get<std::string>();
        if (!is_semver(c.version)) return fail(fmt::format("invalid version `{}`", c.version));
        c.identifier = app.at("identifier").get<std::string>();
        c.dev_url = app.at("build").value("devUrl", "");
        if (!c.dev_url.empty() && !c.dev_url.starts_with("http://") &&
            !c.dev_url.starts_with("https://")) {
            return fail(fmt::format("invalid development address `{}`", c.dev_url));
        }
        for (const auto& w : app.at("app").at("windows")) {
            auto window = parse_window(w);
            if (!window) return fail(window.error());
            c.windows.push_back(std::move(*window));
        }
        c.package = app.at("package");
        c.plugins = json::parse(plugins_json);
        c.csp = policy_text(security.at("csp"));
        c.dev_csp = policy_text(security.at("devCsp"));
        return c;
    } catch (const std::exception& e) {
        return fail(fmt::format("configuration does not parse: {}", e.what()));
    }
}

}  // namespace quilby::framework
