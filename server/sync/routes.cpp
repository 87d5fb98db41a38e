// The device sync protocol.
#include "sync/routes.hpp"

namespace quilby::server {

void register_sync_domain(Api& api) { register_sync_routes(api); }

}  // namespace quilby::server
