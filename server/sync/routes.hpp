#pragma once
// The sync domain's families; register_sync_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_sync_routes(Api& api);

}  // namespace quilby::server
