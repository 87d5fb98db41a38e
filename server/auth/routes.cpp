// Sign-in, registration, the second factor, the signed-in user and the owner PIN.
#include "auth/routes.hpp"

namespace quilby::server {

void register_auth_domain(Api& api) {
    register_sign_in_routes(api);
    register_two_factor_routes(api);
    register_registration_routes(api);
    register_user_routes(api);
    register_owner_pin_routes(api);
}

}  // namespace quilby::server
