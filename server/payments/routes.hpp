#pragma once
// The payments domain's families; register_payments_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_payment_settings_routes(Api& api);
void register_gateway_routes(Api& api);
void register_gateway_onboarding_routes(Api& api);
void register_gateway_reconciliation_routes(Api& api);
void register_gateway_refund_routes(Api& api);

}  // namespace quilby::server
