#pragma once
// Everything the framework needs to run the program, assembled once at start-up.
#include "framework/capability.hpp"
#include "framework/config.hpp"
#include "framework/web_files.hpp"

namespace quilby::framework {

struct AppContext {
    AppConfig config;
    web::WebFileProvider web;
    ResolvedCapability capability;  // what the page may ask of the plugins
};

}  // namespace quilby::framework
