// Test-only controls; registered only when the server runs with its test flag.
#include "testing/routes.hpp"

namespace quilby::server {

void register_testing_domain(Api& api) {
    register_clock_and_otp_test_routes(api);
    register_team_test_routes(api);
    register_realtime_test_routes(api);
    register_gateway_test_routes(api);
    register_users_test_routes(api);
    register_food_service_test_routes(api);
    register_support_test_routes(api);
    register_changelog_test_routes(api);
    register_whatsapp_test_routes(api);
}

}  // namespace quilby::server
