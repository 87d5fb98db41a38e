#pragma once
// The supply domain's families; register_supply_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_supplier_routes(Api& api);
void register_master_copy_routes(Api& api);
void register_ingredient_routes(Api& api);
void register_ingredient_category_routes(Api& api);
void register_purchase_order_routes(Api& api);
void register_recipe_routes(Api& api);
void register_document_message_routes(Api& api);

}  // namespace quilby::server
