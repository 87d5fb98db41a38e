// The food outlet's service beyond the cashier: QR ordering links, the kitchen display, the
// delivery platforms' orders and the reservations.
#include "food_service/routes.hpp"

namespace quilby::server {

void register_food_service_domain(Api& api) {
    register_qr_routes(api);
    register_kds_routes(api);
    register_online_order_routes(api);
    register_reservation_routes(api);
}

}  // namespace quilby::server
