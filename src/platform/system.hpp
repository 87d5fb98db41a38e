#pragma once
// Operating-system facts behind small functions, so the rest of the host stays portable.
#include <filesystem>
#include <string>
#include <string_view>

namespace quilby::platform {

/** `$XDG_DATA_HOME/<identifier>`, else `~/.local/share/<identifier>`. Not created here. */
std::filesystem::path app_data_dir(std::string_view identifier);
/** `$XDG_CONFIG_HOME/<identifier>` (roaming data on other systems), else `~/.config/<identifier>`.
 */
std::filesystem::path app_config_dir(std::string_view identifier);
/** `$TMPDIR`, else `/tmp`. */
std::filesystem::path temp_dir();
/** The computer's host name, or "unknown-desktop" when the system cannot say. */
std::string host_name();
/** The home folder: `$HOME`, else the password database's entry. */
std::filesystem::path home_dir();

}  // namespace quilby::platform
