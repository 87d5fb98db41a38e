// Test-only control of the realtime channel: sends one event to an organisation's connections
// (or to one user's), as the families that own those events will. Registered only when the
// server runs with its test flag.
#include "api/api.hpp"
#include "http/fields.hpp"
#include "testing/routes.hpp"

namespace quilby::server {

namespace {

// {"org_id", "user_id"?, "event": {"type", ...}}
Outcome publish_event(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto org = text_field(*body, "org_id");
    if (!org) return std::unexpected(org.error());
    auto user = optional_text(*body, "user_id");
    if (!user) return std::unexpected(user.error());
    const auto event = body->find("event");
    if (event == body->end() || !event->is_object() || !event->contains("type") ||
        !(*event)["type"].is_string())
        return bad_request("event dengan type wajib diisi");
    s.hub.publish(*org, *event, user->value_or(""));
    return Reply::of({{"connections", s.hub.connections(*org)}});
}

}  // namespace

void register_realtime_test_routes(Api& api) {
    api.open({
        {http::verb::post, "/test/realtime/publish", publish_event},
    });
}

}  // namespace quilby::server
