#pragma once
// The kitchen's ticket of a kitchen order: opened when the order first reaches the kitchen and
// kept in step with its lines (new lines join as pending, removed lines leave). The functions run
// inside the caller's write transaction; the caller announces the change after the commit.
#include <cstdint>
#include <string>

#include "api/services.hpp"
#include "http/exchange.hpp"
#include "store/db.hpp"

namespace quilby::server {

struct TicketChange {
    std::string org_id;
    std::string outlet_id;
    std::string ticket_id;
    std::string transaction_id;
    bool opened = false;
    bool changed = false;
};

std::expected<TicketChange, HttpError> sync_kitchen_ticket(Db& db, const std::string& org_id,
                                                           const std::string& outlet_id,
                                                           const std::string& txn_id,
                                                           int64_t now_ms,
                                                           const std::string& now_iso);

// The order's status after its items moved: all ready makes it ready, a started item starts it,
// new work on a finished order reopens it. Cancelled and served orders stay as they are unless
// new items arrive.
std::expected<void, HttpError> settle_ticket_status(Db& db, const std::string& ticket_id,
                                                    int64_t now_ms, const std::string& now_iso);

// "kds.order.created" for a new ticket, "kds.order.updated" for a changed one, nothing else.
void announce_ticket(Services& s, const TicketChange& change);

}  // namespace quilby::server
