#pragma once
// Everything the framework needs to run the program, assembled once at start-up.
#include "framework/config.hpp"
#include "framework/web_files.hpp"

namespace quilby::framework {

struct AppContext {
    AppConfig config;
    web::WebFileProvider web;
};

}  // namespace quilby::framework
