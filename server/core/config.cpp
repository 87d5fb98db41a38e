/*
 * Builds the default database path from the environment; an empty variable counts as unset, and
 * without HOME the path starts at the current directory.
 */
#include "core/config.hpp"

#include <cstdlib>

namespace quilby::server {

std::string default_db_path() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/share";
    }
    return base + "/quilby-server/server.db";
}

}  // namespace quilby::server
