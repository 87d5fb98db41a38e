#pragma once
// The outlets domain's families; register_outlets_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_outlet_routes(Api& api);

}  // namespace quilby::server
