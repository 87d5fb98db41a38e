// Sign-in, registration, the second factor and the signed-in user.
#include "auth/routes.hpp"

namespace quilby::server {

void register_auth_domain(Api& api) {
    register_sign_in_routes(api);
    register_two_factor_routes(api);
    register_registration_routes(api);
    register_user_routes(api);
}

}  // namespace quilby::server
