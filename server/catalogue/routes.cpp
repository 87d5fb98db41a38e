// The back office's catalogue: products with their variants, categories, stock with its
// history, and the outlets' own prices. Organisation-wide but for stock and outlet prices.
#include "catalogue/routes.hpp"

namespace quilby::server {

void register_catalogue_domain(Api& api) {
    register_product_routes(api);
    register_category_routes(api);
    register_inventory_routes(api);
    register_outlet_product_routes(api);
}

}  // namespace quilby::server
