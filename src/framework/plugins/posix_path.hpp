#pragma once
// Lexical path arithmetic with the rules page code expects of POSIX paths; nothing here
// touches the disk.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quilby::framework::plugins::posix_path {

/** Collapses "//", "." and ".." (a ".." above "/" stays at "/"); "" becomes ".". A trailing "/"
 *  is kept. */
std::string normalize(std::string_view path);
/** The parts joined with "/" and normalised; no parts gives ".". */
std::string join(std::span<const std::string> parts);
/** The parts resolved right to left until one is absolute, starting from `cwd`. */
std::string resolve(std::span<const std::string> parts, std::string_view cwd);
std::string dirname(std::string_view path);
/** The last part; `ext`, when the name ends with it (and is longer), is cut off. */
std::string basename(std::string_view path, std::string_view ext = {});
/** From the last "." of the last part ("" for ".bashrc" or a name without one). */
std::string extname(std::string_view path);
bool is_absolute(std::string_view path);

}  // namespace quilby::framework::plugins::posix_path
