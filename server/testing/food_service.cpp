// Test-only controls of the simulated QR guest side, the kitchen's clock of one order and the
// delivery platforms, whose orders arrive here.
#include "food_service/guest_side.hpp"
#include "food_service/online_orders.hpp"
#include "testing/routes.hpp"

namespace quilby::server {
namespace {

template <auto Action>
Outcome with_body(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto answer = Action(s, *body);
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer, 201);
}

Outcome backdate(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto answer = backdate_kitchen_order(s, ex.params.at("id"), *body);
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer);
}

}  // namespace

void register_food_service_test_routes(Api& api) {
    api.open({
        {http::verb::post, "/test/qr/sessions", with_body<open_guest_session>},
        {http::verb::post, "/test/qr/orders", with_body<place_guest_order>},
        {http::verb::post, "/test/qr/waiter-calls", with_body<raise_waiter_call>},
        {http::verb::post, "/test/kds/orders/:id/backdate", backdate},
        {http::verb::post, "/test/online-orders", with_body<inject_platform_order>},
    });
}

}  // namespace quilby::server
