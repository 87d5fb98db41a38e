// Organisation and outlet settings: sales tax, the organisation's modules, the receipt
// template and the shop's QRIS image.
#include "settings/routes.hpp"

namespace quilby::server {

void register_settings_domain(Api& api) {
    register_tax_routes(api);
    register_module_routes(api);
    register_receipt_template_routes(api);
    register_qris_routes(api);
}

}  // namespace quilby::server
