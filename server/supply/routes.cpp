// Purchasing and supply: suppliers with the copy of master data between outlets, raw materials with
// their movements and categories, purchase orders through to their receipt, recipes and the cost of
// goods they give, and the purchase documents sent to suppliers by WhatsApp.
#include "supply/routes.hpp"

namespace quilby::server {

void register_supply_domain(Api& api) {
    register_supplier_routes(api);
    register_master_copy_routes(api);
    register_ingredient_routes(api);
    register_ingredient_category_routes(api);
    register_purchase_order_routes(api);
    register_recipe_routes(api);
    register_document_message_routes(api);
}

}  // namespace quilby::server
