#pragma once
// The team domain's families; register_team_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_approval_routes(Api& api);
void register_notification_routes(Api& api);
void register_shift_swap_routes(Api& api);

}  // namespace quilby::server
