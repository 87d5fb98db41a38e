// Chat; for now only its unread count.
#include "comms/routes.hpp"

namespace quilby::server {

void register_comms_domain(Api& api) { register_unread_routes(api); }

}  // namespace quilby::server
