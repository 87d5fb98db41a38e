#pragma once
// Who may correct a sale (void, refund, mark it free): the PIN of an owner or manager, a
// remote approval given for that very sale, or, below the outlet's threshold, the approval
// gate's rule (an exempt role or a grant from a PIN check).
#include <optional>
#include <string>

#include "api/change_feed.hpp"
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

enum class Correction { void_sale, refund };

struct CorrectionRequest {
    Correction kind = Correction::void_sale;
    std::string reason;
    std::optional<Approver> by_pin;        // checked before the write
    std::string approval_id;               // a remote approval for this very sale
    std::optional<std::string> voided_at;  // when the counter voided it; the write's time else
    int64_t seen = 0;                      // a device clock the fed rows come after
    // The order's own flow drops the sale (a delivery platform's order cancelled before it was
    // completed): no approval is asked.
    bool by_order_flow = false;
};

// A reason the route refuses before any PIN is checked.
std::expected<void, HttpError> correction_reason_problem(Correction kind,
                                                         const std::string& reason);

// A void or refund inside the caller's write, whoever asks (the route or a device's push):
// the approval rules, then the effects (stock back for a completed sale, payments marked, open
// gateway charges expired), every changed row fed. Answers the sale as stored.
std::expected<json, HttpError> correct_sale(Db& db, ChangeFeed& feed, const Services& s,
                                            const Principal& p, const std::string& id,
                                            const CorrectionRequest& req, const std::string& now);

}  // namespace quilby::server
