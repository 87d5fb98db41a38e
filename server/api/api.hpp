#pragma once
// How endpoint families register their routes. `authed` routes get the request's principal:
// a live access token, and an "X-Org-ID" header (when sent) equal to the token's organisation.
#include <functional>
#include <string>

#include "api/principal.hpp"
#include "api/services.hpp"
#include "http/router.hpp"

namespace quilby::server {

using AuthedHandler = std::function<Outcome(Exchange&, const Principal&)>;

inline constexpr std::string_view API_PREFIX = "/api/v1";

class Api {
  public:
    Api(Router& router, Services& services) : router_(router), services_(services) {}

    // Paths are relative to /api/v1.
    void open(http::verb method, const std::string& path, Handler handler);
    void authed(http::verb method, const std::string& path, AuthedHandler handler);
    // Paths outside /api/v1 (health, downloads); no token.
    void root(http::verb method, const std::string& path, Handler handler);

    Services& services() { return services_; }

  private:
    Router& router_;
    Services& services_;
};

// The bearer token's principal, with the organisation header checked.
std::expected<Principal, HttpError> authenticate(Services& s, const Exchange& ex);
std::string bearer_token(const Exchange& ex);

// Each family's registration; called once at start.
void register_auth_routes(Api& api);
void register_two_factor_routes(Api& api);
void register_registration_routes(Api& api);
void register_user_routes(Api& api);
void register_outlet_routes(Api& api);
void register_approval_routes(Api& api);
void register_inventory_routes(Api& api);
void register_sync_routes(Api& api);
void register_misc_routes(Api& api);
void register_test_routes(Api& api);
void register_realtime_test_routes(Api& api);
// The cashier screen's families.
void register_shift_routes(Api& api);
void register_order_routes(Api& api);
void register_catalogue_read_routes(Api& api);
void register_table_routes(Api& api);
void register_payment_settings_routes(Api& api);
void register_customer_credit_routes(Api& api);
void register_loyalty_routes(Api& api);
void register_promotion_routes(Api& api);
void register_invoice_routes(Api& api);
void register_whatsapp_outbox_routes(Api& api);

// Gateway payments and sale corrections.
void register_gateway_routes(Api& api);
void register_transaction_create_routes(Api& api);
void register_void_refund_routes(Api& api);
void register_complimentary_routes(Api& api);
}  // namespace quilby::server
