/*
 * Brings a kitchen ticket in line with the lines of its sale and works out the ticket's status
 * from its items. The sync finds or opens the ticket by transaction id, adds and drops item rows
 * by set difference, then hands over to the settling step. The returned TicketChange carries what
 * the announcement needs, so the event can go out later without reading the database again.
 * Running the sync twice on unchanged lines writes nothing the second time.
 */
#include "cashier/kitchen_tickets.hpp"

#include "api/kitchen_events.hpp"
#include "core/crypto.hpp"

namespace quilby::server {

std::expected<TicketChange, HttpError> sync_kitchen_ticket(Db& db, const std::string& org_id,
                                                           const std::string& outlet_id,
                                                           const std::string& txn_id,
                                                           int64_t now_ms,
                                                           const std::string& now_iso) {
    TicketChange change{org_id, outlet_id, {}, txn_id};
    auto found =
        db.one("SELECT id, status FROM kitchen_tickets WHERE transaction_id = ?", {txn_id});
    if (!found) return internal(found.error());
    // Stands for a ticket opened just below, so the reopening test further down cannot match it.
    std::string status = "pending";
    if (*found) {
        change.ticket_id = (*found)->text(0);
        status = (*found)->text(1);
    } else {
        change.ticket_id = random_uuid();
        change.opened = true;
        auto made = db.run(
            "INSERT INTO kitchen_tickets (id, org_id, outlet_id, transaction_id, status, "
            "arrived_ms, updated_at) VALUES (?, ?, ?, ?, 'pending', ?, ?)",
            {change.ticket_id, org_id, outlet_id, txn_id, now_ms, now_iso});
        if (!made) return internal(made.error());
    }
    // The sale's lines must already be stored, since they are selected from transaction_items.
    // Items already on the ticket are skipped and keep their status.
    auto added = db.run(
        "INSERT INTO kitchen_ticket_items (item_id, ticket_id, status, arrived_ms) SELECT id, ?, "
        "'pending', ? FROM transaction_items WHERE transaction_id = ? AND id NOT IN (SELECT "
        "item_id FROM kitchen_ticket_items WHERE ticket_id = ?)",
        {change.ticket_id, now_ms, txn_id, change.ticket_id});
    if (!added) return internal(added.error());
    auto removed = db.run(
        "DELETE FROM kitchen_ticket_items WHERE ticket_id = ? AND item_id NOT IN (SELECT id FROM "
        "transaction_items WHERE transaction_id = ?)",
        {change.ticket_id, txn_id});
    if (!removed) return internal(removed.error());
    change.changed = change.opened || *added > 0 || *removed > 0;
    if (!change.changed) return change;
    // More food for an order the kitchen had finished: it is cooking again.
    if (*added > 0 && (status == "ready" || status == "served")) {
        auto r = db.run(
            "UPDATE kitchen_tickets SET status = 'preparing', ready_ms = NULL, updated_at = ? "
            "WHERE id = ?",
            {now_iso, change.ticket_id});
        if (!r) return internal(r.error());
    }
    if (auto r = settle_ticket_status(db, change.ticket_id, now_ms, now_iso); !r)
        return std::unexpected(r.error());
    return change;
}

std::expected<void, HttpError> settle_ticket_status(Db& db, const std::string& ticket_id,
                                                    int64_t now_ms, const std::string& now_iso) {
    // The LEFT JOIN still gives a row for a ticket without items: the count is 0 and COALESCE
    // turns the empty sums into 0.
    auto counts = db.one(
        "SELECT t.status, COUNT(i.item_id), COALESCE(SUM(i.status = 'ready'), 0), "
        "COALESCE(SUM(i.status != 'pending'), 0) FROM kitchen_tickets t LEFT JOIN "
        "kitchen_ticket_items i ON i.ticket_id = t.id WHERE t.id = ? GROUP BY t.id",
        {ticket_id});
    if (!counts) return internal(counts.error());
    if (!*counts) return {};
    const std::string status = (*counts)->text(0);
    const int64_t total = (*counts)->integer(1);
    const int64_t ready = (*counts)->integer(2);
    const int64_t started = (*counts)->integer(3);
    if (status != "pending" && status != "preparing") return {};
    std::string next = status;
    // With three items of which two are ready, removing the pending one leaves 2 of 2, so the
    // ticket turns ready. An empty ticket keeps its status.
    if (total > 0 && ready == total)
        next = "ready";
    else if (started > 0)
        next = "preparing";
    if (next == status) return {};
    // ready_ms is stamped only on the step to ready; otherwise it stays as stored.
    auto r = db.run(
        "UPDATE kitchen_tickets SET status = ?, ready_ms = CASE WHEN ? = 'ready' THEN ? ELSE "
        "ready_ms END, updated_at = ? WHERE id = ?",
        {next, next, now_ms, now_iso, ticket_id});
    if (!r) return internal(r.error());
    return {};
}

void announce_ticket(Services& s, const TicketChange& change) {
    // A default TicketChange has changed false, so a caller that found no ticket can pass it on
    // without an event.
    if (!change.changed) return;
    publish_kitchen_event(
        s, KitchenEvent{change.opened ? KDS_ORDER_CREATED : KDS_ORDER_UPDATED, change.org_id,
                        change.outlet_id, change.ticket_id, change.transaction_id});
}

}  // namespace quilby::server
