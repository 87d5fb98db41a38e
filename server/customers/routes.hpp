#pragma once
// The customers domain's families; register_customers_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_promotion_routes(Api& api);
void register_promotion_admin_routes(Api& api);
void register_customer_routes(Api& api);
void register_credit_routes(Api& api);
void register_loyalty_routes(Api& api);
void register_invoice_routes(Api& api);

}  // namespace quilby::server
