#pragma once
// The sales domain's families; register_sales_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_transaction_routes(Api& api);
void register_online_sale_routes(Api& api);
void register_void_refund_routes(Api& api);
void register_complimentary_routes(Api& api);
void register_comp_report_routes(Api& api);
void register_receipt_routes(Api& api);

}  // namespace quilby::server
