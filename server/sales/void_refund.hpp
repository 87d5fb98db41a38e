#pragma once
// Who may correct a sale (void, refund, mark it free): the PIN of an owner or manager, a
// remote approval given for that very sale, or, below the outlet's threshold, the approval
// gate's rule (an exempt role or a grant from a PIN check).
#include <optional>
#include <string>

#include "api/principal.hpp"
#include "api/services.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

struct Approver {
    std::optional<std::string> user_id;  // none: the organisation's security PIN
    std::string name;
};

// Checks a typed PIN (throttled like the other PIN checks): none when no PIN was typed; a
// 422 "PIN salah" when it is nobody's owner or manager PIN. Call it outside a write.
std::expected<std::optional<Approver>, HttpError> check_approver_pin(Services& s,
                                                                     const Exchange& ex,
                                                                     const Principal& p,
                                                                     const std::string& pin);

// Uses up an approved, unused remote request of the user for this organisation, outlet,
// surface and sale; refused otherwise. Inside the action's write transaction.
std::expected<Approver, HttpError> consume_remote_approval(
    Db& db, const Services& s, const Principal& p, const std::string& approval_id,
    const std::string& surface, const std::string& outlet_id, const std::string& txn_id);

// The void/refund threshold of the organisation; 0 when none is set (no PIN required).
std::expected<double, HttpError> void_threshold(Db& db, const std::string& org_id);

}  // namespace quilby::server
