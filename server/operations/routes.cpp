// An outlet's operations: its consumables in stock, and its equipment with maintenance logs.
#include "operations/routes.hpp"

namespace quilby::server {

void register_operations_domain(Api& api) {
    register_supply_item_routes(api);
    register_equipment_routes(api);
}

}  // namespace quilby::server
