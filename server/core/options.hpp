#pragma once
// The command line of quilby-server.
#include <string>

#include "base/result.hpp"
#include "core/config.hpp"

namespace quilby::server {

struct Options {
    ServerConfig config;
    bool help = false;
};

Result<Options> parse_options(int argc, char** argv);
std::string usage_text();

}  // namespace quilby::server
