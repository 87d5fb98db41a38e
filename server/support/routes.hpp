#pragma once
// The support domain's families; register_support_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_ticket_routes(Api& api);

}  // namespace quilby::server
