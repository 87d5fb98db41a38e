#pragma once
// Every domain's routes, registered once at start.
#include "api/api.hpp"

namespace quilby::server {

// The test controls join only in test mode.
void register_domains(Api& api);

}  // namespace quilby::server
