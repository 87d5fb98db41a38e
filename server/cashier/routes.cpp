// What the cashier screen runs on: shifts, kitchen orders, the customers and tables.
#include "cashier/routes.hpp"

namespace quilby::server {

void register_cashier_domain(Api& api) {
    register_shift_routes(api);
    register_order_routes(api);
    register_customer_read_routes(api);
    register_table_routes(api);
    register_table_admin_routes(api);
}

}  // namespace quilby::server
