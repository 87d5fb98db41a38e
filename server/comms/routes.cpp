// Chat; for now its unread count and the images messages and tickets carry.
#include "comms/routes.hpp"

namespace quilby::server {

void register_comms_domain(Api& api) {
    register_unread_routes(api);
    register_media_routes(api);
}

}  // namespace quilby::server
