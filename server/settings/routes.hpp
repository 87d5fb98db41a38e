#pragma once
// The settings domain's families; register_settings_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_tax_routes(Api& api);
void register_module_routes(Api& api);
void register_receipt_template_routes(Api& api);
void register_qris_routes(Api& api);

}  // namespace quilby::server
