// The back office's catalogue: products with their variants, categories, stock with its
// history, the outlets' own prices, stock opname and transfers between outlets.
// Organisation-wide but for stock, outlet prices and the stock documents.
#include "catalogue/routes.hpp"

namespace quilby::server {

void register_catalogue_domain(Api& api) {
    register_product_routes(api);
    register_category_routes(api);
    register_inventory_routes(api);
    register_outlet_product_routes(api);
    register_opname_routes(api);
    register_transfer_routes(api);
}

}  // namespace quilby::server
