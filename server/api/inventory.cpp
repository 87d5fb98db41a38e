// Stock rows per variant and outlet (the cashier's stock map reads the first page).
#include "api/resource.hpp"

namespace quilby::server {

void register_inventory_routes(Api& api) {
    ResourceSpec spec;
    spec.path = "/inventory";
    spec.kind = "inventory_items";
    spec.outlet_scoped = true;
    spec.filters = {"variant_id", "product_id", "sku"};
    spec.search = {"product_name", "variant_name", "sku"};
    spec.sort_field = "product_name";
    // Adjustments carry their own logic (movements, approvals) and come with their family.
    spec.read_only = true;
    register_resource(api, std::move(spec));
}

}  // namespace quilby::server
