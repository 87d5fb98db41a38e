#pragma once
// The data-import domain's families; register_import_domain (routes.cpp) calls each once.
#include "api/api.hpp"

namespace quilby::server {

void register_data_import_routes(Api& api);

}  // namespace quilby::server
