#pragma once
// The operations domain's families; register_operations_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_supply_item_routes(Api& api);
void register_equipment_routes(Api& api);

}  // namespace quilby::server
