#pragma once
// The folders that the scope variables and `resolve_directory` name, fixed at start-up.
#include <filesystem>
#include <optional>
#include <string_view>

namespace quilby::framework::plugins {

struct KnownDirs {
    std::filesystem::path document;
    std::filesystem::path download;
    std::filesystem::path desktop;
    std::filesystem::path app_data;        // roaming data: $XDG_CONFIG_HOME/<identifier>
    std::filesystem::path app_local_data;  // local data: $XDG_DATA_HOME/<identifier>
    std::filesystem::path temp;

    /** This user's folders for the application `identifier`. */
    static KnownDirs for_user(std::string_view identifier);

    /** "Document", "Download", "Desktop", "AppData", "AppLocalData" or "Temp". */
    std::optional<std::filesystem::path> by_name(std::string_view name) const;
    /** The scope variables: "$DOCUMENT", "$DOWNLOAD", "$DESKTOP", "$APPDATA", "$APPLOCALDATA". */
    std::optional<std::filesystem::path> by_variable(std::string_view variable) const;
};

}  // namespace quilby::framework::plugins
