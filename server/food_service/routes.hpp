#pragma once
// The food-service domain's families; register_food_service_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_qr_routes(Api& api);
void register_kds_routes(Api& api);
void register_online_order_routes(Api& api);
void register_reservation_routes(Api& api);

}  // namespace quilby::server
