// Customers, promotions, customer credit, loyalty and invoices.
#include "customers/routes.hpp"

namespace quilby::server {

void register_customers_domain(Api& api) {
    register_customer_routes(api);
    register_promotion_routes(api);
    register_promotion_admin_routes(api);
    register_credit_routes(api);
    register_loyalty_routes(api);
    register_invoice_routes(api);
}

}  // namespace quilby::server
