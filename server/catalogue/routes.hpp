#pragma once
// The catalogue domain's families; register_catalogue_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_product_routes(Api& api);
void register_category_routes(Api& api);
void register_inventory_routes(Api& api);
void register_outlet_product_routes(Api& api);
void register_opname_routes(Api& api);
void register_transfer_routes(Api& api);

}  // namespace quilby::server
