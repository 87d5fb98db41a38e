// The approval gate's requests, the bell's notifications and shift swaps.
#include "team/routes.hpp"

namespace quilby::server {

void register_team_domain(Api& api) {
    register_approval_routes(api);
    register_notification_routes(api);
    register_shift_swap_routes(api);
}

}  // namespace quilby::server
