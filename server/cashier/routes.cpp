// What the cashier screen runs on: stock reads, shifts, kitchen orders, the catalogue and tables.
#include "cashier/routes.hpp"

namespace quilby::server {

void register_cashier_domain(Api& api) {
    register_inventory_routes(api);
    register_shift_routes(api);
    register_order_routes(api);
    register_catalogue_read_routes(api);
    register_table_routes(api);
}

}  // namespace quilby::server
