#pragma once
// The simulated gateway's side of a charge that only its customer or the test controls decide.
#include <string>

#include "api/principal.hpp"
#include "api/services.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

// Ends the organisation's pending charges whose time is up; every reader of statuses calls it
// first, since nothing expires a charge on its own.
Result<void> expire_due_charges(Db& db, const std::string& org_id, int64_t now);

// The organisation's account status at the gateway, "NOT_ONBOARDED" without an account. Only a
// "LIVE" account may charge.
std::expected<std::string, HttpError> gateway_account_status(Db& db, const std::string& org_id);
// The gateway's verification moving an account on (REGISTERED, AWAITING_DOCS,
// PENDING_VERIFICATION, LIVE, SUSPENDED); the account as GET answers it, 404 without one.
std::expected<json, HttpError> move_gateway_account(Services& s, const std::string& org_id,
                                                    const std::string& status);

// The payment-transactions page's rule, which the gateway's lists of payments and refunds keep.
std::expected<void, HttpError> may_see_gateway_payments(Db& db, const Principal& p);

// Marks a pending charge PAID, EXPIRED or FAILED (the caller checked which); the charge as the
// checkout reads it, 404 for an unknown charge, 409 when it was no longer pending.
std::expected<json, HttpError> settle_charge(Services& s, const std::string& id,
                                             const std::string& status);

}  // namespace quilby::server
