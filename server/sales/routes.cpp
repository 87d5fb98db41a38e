// Transaction history, online sales, their corrections (void, refund, complimentary) and receipts.
#include "sales/routes.hpp"

namespace quilby::server {

void register_sales_domain(Api& api) {
    register_transaction_routes(api);
    register_online_sale_routes(api);
    register_void_refund_routes(api);
    register_complimentary_routes(api);
    register_comp_report_routes(api);
    register_receipt_routes(api);
}

}  // namespace quilby::server
