// Health, the desktop update manifest and the change log.
#include "system/routes.hpp"

namespace quilby::server {

void register_system_domain(Api& api) { register_shell_routes(api); }

}  // namespace quilby::server
