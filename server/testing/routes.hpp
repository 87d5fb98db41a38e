#pragma once
// The testing domain's families; register_testing_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_clock_and_otp_test_routes(Api& api);
void register_team_test_routes(Api& api);
void register_realtime_test_routes(Api& api);
void register_gateway_test_routes(Api& api);
void register_users_test_routes(Api& api);
void register_food_service_test_routes(Api& api);
void register_support_test_routes(Api& api);
void register_changelog_test_routes(Api& api);
void register_whatsapp_test_routes(Api& api);

}  // namespace quilby::server
