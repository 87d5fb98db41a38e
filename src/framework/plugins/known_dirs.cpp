/*
 * Takes the user's standard folders from the platform layer once, then looks them up by two sets
 * of names, one for the page and one for scope entries. The lookups are exact and case-sensitive,
 * and an unknown name gives nullopt, which the callers turn into an error.
 */
#include "framework/plugins/known_dirs.hpp"

#include "platform/system.hpp"
#include "platform/user_dirs.hpp"

namespace quilby::framework::plugins {

KnownDirs KnownDirs::for_user(std::string_view identifier) {
    using platform::UserDir;
    return KnownDirs{
        .document = platform::user_dir(UserDir::documents),
        .download = platform::user_dir(UserDir::downloads),
        .desktop = platform::user_dir(UserDir::desktop),
        .app_data = platform::app_config_dir(identifier),
        .app_local_data = platform::app_data_dir(identifier),
        .temp = platform::temp_dir(),
    };
}

std::optional<std::filesystem::path> KnownDirs::by_name(std::string_view name) const {
    if (name == "Document") return document;
    if (name == "Download") return download;
    if (name == "Desktop") return desktop;
    if (name == "AppData") return app_data;
    if (name == "AppLocalData") return app_local_data;
    if (name == "Temp") return temp;
    return std::nullopt;
}

std::optional<std::filesystem::path> KnownDirs::by_variable(std::string_view variable) const {
    if (variable == "$DOCUMENT") return document;
    if (variable == "$DOWNLOAD") return download;
    if (variable == "$DESKTOP") return desktop;
    if (variable == "$APPDATA") return app_data;
    if (variable == "$APPLOCALDATA") return app_local_data;
    return std::nullopt;
}

}  // namespace quilby::framework::plugins
