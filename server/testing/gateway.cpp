// Test-only controls of the simulated gateway: the customer pays, the code runs out or the
// gateway declines; and the gateway's verification moves an organisation's account on.
#include "payments/gateway.hpp"

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "testing/routes.hpp"

namespace quilby::server {
namespace {

Outcome settle(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const std::string status = text_of(*body, "status");
    if (status != "PAID" && status != "EXPIRED" && status != "FAILED")
        return unprocessable("status harus PAID, EXPIRED atau FAILED");
    auto answer = settle_charge(s, ex.params.at("id"), status);
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer);
}

Outcome move_account(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto answer = move_gateway_account(s, ex.params.at("org_id"), text_of(*body, "status"));
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer);
}

}  // namespace

void register_gateway_test_routes(Api& api) {
    api.open({
        {http::verb::post, "/test/gateway/:id/status", settle},
        {http::verb::post, "/test/gateway/accounts/:org_id/status", move_account},
    });
}

}  // namespace quilby::server
