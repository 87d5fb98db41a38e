// Payment settings and the simulated gateway.
#include "payments/routes.hpp"

namespace quilby::server {

void register_payments_domain(Api& api) {
    register_payment_settings_routes(api);
    register_gateway_routes(api);
    register_gateway_onboarding_routes(api);
    register_gateway_reconciliation_routes(api);
    register_gateway_refund_routes(api);
}

}  // namespace quilby::server
