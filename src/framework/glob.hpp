#pragma once
// Shell-style patterns for window labels and scope paths.
#include <string_view>

namespace quilby::framework {

/**
 * `*` matches any run of characters and `?` any one; with `path_segments`, both stop at "/" and
 * `**` is the one that crosses folders. A backslash makes the next character literal.
 */
bool glob_match(std::string_view pattern, std::string_view text, bool path_segments);

}  // namespace quilby::framework
