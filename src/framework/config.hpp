#pragma once
// The application configuration built into the program, parsed once at start-up.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace quilby::framework {

struct WindowConfig {
    std::string label;
    std::string url;
    std::string title;
    double width = 800;
    double height = 600;
    double min_width = 0;
    double min_height = 0;
    bool center = false;
    bool drag_drop_enabled = true;
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string dev_url;
    std::vector<WindowConfig> windows;
    nlohmann::json package;
    nlohmann::json plugins;  // per-plugin settings, e.g. "updater"
    std::string csp;         // production policy
    std::string dev_csp;     // development policy
};

/** Parses the three embedded documents; fails on a constant that does not parse. */
Result<AppConfig> parse_config(std::string_view app_json, std::string_view security_json,
                               std::string_view plugins_json);

/** One policy text: directives in their order, sources separated by spaces, "; " between. */
std::string policy_text(const nlohmann::ordered_json& directives);

}  // namespace quilby::framework
