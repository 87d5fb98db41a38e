// The chat badge's count.
#include "api/api.hpp"
#include "comms/routes.hpp"

namespace quilby::server {
namespace {

// No chat yet: nothing unread. The chat family replaces this with real counts.
Outcome unread_summary(Services&, Exchange&, const Principal&) {
    return Reply::of({{"total", 0}, {"rooms", json::array()}});
}

}  // namespace

void register_unread_routes(Api& api) {
    api.authed({
        {http::verb::get, "/comms/rooms/unread-summary", unread_summary},
    });
}

}  // namespace quilby::server
