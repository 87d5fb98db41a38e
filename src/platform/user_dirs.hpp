#pragma once
// The user's own folders as the desktop names them (xdg-user-dirs), for the file plugins' scope
// and the fallback save folders.
#include <filesystem>
#include <optional>
#include <string_view>

namespace quilby::platform {

enum class UserDir { documents, downloads, desktop };

/**
 * The folder from `$XDG_CONFIG_HOME/user-dirs.dirs` (default `~/.config/user-dirs.dirs`), else
 * `~/Documents`, `~/Downloads` or `~/Desktop`. A folder set to the home folder itself means
 * "disabled" to xdg-user-dirs; we then take the default name, so the whole home folder never
 * becomes a user folder. The folder is not created here.
 */
std::filesystem::path user_dir(UserDir which);

/** One `XDG_<NAME>_DIR="..."` value read from the text of a user-dirs.dirs file. */
std::optional<std::filesystem::path> parse_user_dirs_entry(std::string_view file_text,
                                                           std::string_view key,
                                                           const std::filesystem::path& home);

}  // namespace quilby::platform
