// The food outlet's service beyond the cashier: QR ordering links and the kitchen display.
#include "food_service/routes.hpp"

namespace quilby::server {

void register_food_service_domain(Api& api) {
    register_qr_routes(api);
    register_kds_routes(api);
}

}  // namespace quilby::server
