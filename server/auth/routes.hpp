#pragma once
// The auth domain's families; register_auth_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_sign_in_routes(Api& api);
void register_two_factor_routes(Api& api);
void register_registration_routes(Api& api);
void register_user_routes(Api& api);
void register_owner_pin_routes(Api& api);

}  // namespace quilby::server
