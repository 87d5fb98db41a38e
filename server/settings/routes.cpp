// Organisation and outlet settings: sales tax.
#include "settings/routes.hpp"

namespace quilby::server {

void register_settings_domain(Api& api) { register_tax_routes(api); }

}  // namespace quilby::server
