#pragma once
// The system domain's families; register_system_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_shell_routes(Api& api);

}  // namespace quilby::server
