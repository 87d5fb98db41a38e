#pragma once
// The comms domain's families; register_comms_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_unread_routes(Api& api);
void register_media_routes(Api& api);

}  // namespace quilby::server
