#pragma once
// The cashier domain's families; register_cashier_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_shift_routes(Api& api);
void register_order_routes(Api& api);
void register_customer_read_routes(Api& api);
void register_table_routes(Api& api);
void register_table_admin_routes(Api& api);

}  // namespace quilby::server
