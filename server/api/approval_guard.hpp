#pragma once
// The server side of the approval gate. A guarded action passes for an exempt role, or by
// using up one live grant that a PIN check or an approved remote request left for the user
// and the action's surface. Call it inside the action's own write transaction, so a failed
// action keeps its grant.
#include <string>
#include <string_view>

#include "api/principal.hpp"
#include "api/services.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

std::expected<void, HttpError> require_approval(Db& db, const Services& s, const Principal& p,
                                                std::string_view surface);

// The same without the exempt roles: every user needs the grant.
std::expected<void, HttpError> use_grant(Db& db, const Services& s, const Principal& p,
                                         std::string_view surface);

// Where an owner-PIN check that names no surface leaves its grant: only the approval of a
// purchase order uses it, and it asks a PIN of every role.
inline constexpr std::string_view PURCHASE_ORDER_APPROVAL = "purchase_orders.approve";

Result<void> record_grant(Db& db, const Services& s, const std::string& org_id,
                          const std::string& user_id, std::string_view surface,
                          std::string_view source, const std::string& request_id, int64_t ttl_ms);

}  // namespace quilby::server
