// Kitchen orders as the cashier sends and continues them.
#include "api/cashier_common.hpp"
#include "cashier/cashier_tables.hpp"
#include "cashier/kitchen_orders.hpp"
#include "cashier/kitchen_tickets.hpp"
#include "cashier/routes.hpp"
#include "core/time_text.hpp"

namespace quilby::server {
namespace {

// The name must be one snapshot_table knows, because the result is dereferenced at once.
const SyncTable& txn_table() { return *snapshot_table("transactions"); }

// Checks all of the request before the write begins, then in one write creates the sale, its
// lines, its totals and its kitchen ticket, and seats the table. The steps build on each other:
// the lines need the sale's id, and the ticket is filled from the stored lines.
Outcome send_to_kitchen(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto outlet = write_outlet(s, ex, p, *body);
    if (!outlet) return std::unexpected(outlet.error());
    auto lines = parse_order_lines(*body);
    if (!lines) return std::unexpected(lines.error());
    const std::string table_id = text_of(*body, "table_id");
    // A kitchen order from here is always dine_in, so a table is required even though the body is
    // otherwise valid.
    if (table_id.empty()) return unprocessable("Pilih meja untuk kirim ke dapur");
    auto guests = optional_int(*body, "guest_count");
    if (!guests) return std::unexpected(guests.error());
    const std::string customer = text_of(*body, "customer_id");
    const std::string notes = text_of(*body, "notes");
    const std::string now = iso_utc(s.now());

    // Declared outside the lambda so that the result of the sync outlives the write and can be
    // announced afterwards.
    TicketChange ticket;
    auto answer = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            // The table must belong to the organisation and to the outlet being written, and be
            // active; otherwise it counts as not found. The join also fetches the outlet's code,
            // which the new sale needs.
            auto table = db.one(
                "SELECT t.table_number, t.status, t.current_transaction_id, o.code FROM fnb_tables "
                "t "
                "JOIN outlets o ON o.id = t.outlet_id WHERE t.id = ? AND t.org_id = ? AND "
                "t.outlet_id = ? AND t.is_active = 1",
                {table_id, p.org_id, *outlet});
            if (!table) return internal(table.error());
            if (!*table) return not_found("Meja tidak ditemukan");
            // Guests seated by hand (occupied) or by a reservation may order; a table another
            // order holds, or one waiting for cleaning, may not.
            const std::string status = (*table)->text(1);
            // The order id decides first: an occupied table without a current transaction is
            // accepted, while any table with one is refused whatever its status says.
            if (!(*table)->null(2) ||
                (status != "available" && status != "reserved" && status != "occupied"))
                return conflict("Meja " + (*table)->text(0) + " sedang dipakai");
            // The table's number is copied into the sale beside its id. Missing guests are stored
            // as 0, and empty notes as JSON null.
            auto made =
                insert_pending_sale(db, feed, p,
                                    PendingSale{.outlet_id = *outlet,
                                                .outlet_code = (*table)->text(3),
                                                .customer_id = customer,
                                                .order_type = "dine_in",
                                                .table_number = (*table)->text(0),
                                                .table_id = table_id,
                                                .guest_count = guests->value_or(0),
                                                .notes = notes.empty() ? json() : json(notes)},
                                    s.now(), now);
            if (!made) return std::unexpected(made.error());
            const std::string& id = *made;
            if (auto r = add_order_lines(db, feed, p.org_id, *outlet, id, *lines, now); !r)
                return std::unexpected(r.error());
            if (auto r = refresh_order_totals(db, feed, p.org_id, *outlet, id); !r)
                return std::unexpected(r.error());
            // Comes after the lines are added, because the sync copies them from
            // transaction_items; called earlier, it would open a ticket with no items.
            auto queued = sync_kitchen_ticket(db, p.org_id, *outlet, id, s.now(), now);
            if (!queued) return std::unexpected(queued.error());
            ticket = *queued;
            // Setting current_transaction_id is what makes the next send to this table fail with a
            // conflict until the field is cleared.
            auto seat = db.run(
                "UPDATE fnb_tables SET status = 'occupied', current_transaction_id = ?, "
                "occupied_at = ?, occupied_by = ?, guest_count = ?, updated_at = ? WHERE id = ?",
                {id, now, p.user_id, guests->value_or(0), now, table_id});
            if (!seat) return internal(seat.error());
            if (auto f = feed.row(fnb_tables_table(), table_id, "update", *outlet); !f)
                return internal(f.error());
            // The answer is the row as stored, read after the totals were refreshed, so it shows
            // the final amounts and not those of the first insert.
            auto stored = read_row(db, txn_table(), id);
            if (!stored || !*stored) return internal("order vanished");
            return **stored;
        });
    if (!answer) return std::unexpected(answer.error());
    // Reached only when the write succeeded, so kitchen screens are not told of an order that
    // failed to be stored.
    announce_ticket(s, ticket);
    return Reply::of(*answer, 201);
}

// Adds lines to an order already sent, using the outlet found from the order itself and not one
// named in the request. If the ticket was ready or served, the sync puts it back to preparing
// because new items arrived.
Outcome add_items(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto lines = parse_order_lines(*body);
    if (!lines) return std::unexpected(lines.error());
    const std::string id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    TicketChange ticket;
    auto added = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto outlet = pending_order_outlet(db, p, id);
            if (!outlet) return std::unexpected(outlet.error());
            if (auto r = add_order_lines(db, feed, p.org_id, *outlet, id, *lines, now); !r)
                return std::unexpected(r.error());
            if (auto r = refresh_order_totals(db, feed, p.org_id, *outlet, id); !r)
                return std::unexpected(r.error());
            auto queued = sync_kitchen_ticket(db, p.org_id, *outlet, id, s.now(), now);
            if (!queued) return std::unexpected(queued.error());
            ticket = *queued;
            return json{{"message", "Item ditambahkan"}, {"id", id}};
        });
    if (!added) return std::unexpected(added.error());
    announce_ticket(s, ticket);
    return Reply::of(*added);
}

// Takes one line off an order and off its kitchen ticket. The ticket stays even when its last item
// leaves.
Outcome remove_item(Services& s, Exchange& ex, const Principal& p) {
    const std::string id = ex.params.at("id");
    const std::string item = ex.params.at("itemId");
    const std::string now = iso_utc(s.now());
    TicketChange ticket;
    auto removed = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto outlet = pending_order_outlet(db, p, id);
            if (!outlet) return std::unexpected(outlet.error());
            const SyncTable& items = *snapshot_table("transaction_items");
            auto row = read_row(db, items, item);
            if (!row) return internal(row.error());
            // The item must belong to the order in the path. Without this test, the id of another
            // order's item would be deleted while the totals of the wrong order were refreshed.
            if (!*row || (**row).value("transaction_id", "") != id)
                return not_found("Item tidak ditemukan");
            // The feed is given the row read above, before the DELETE takes it out of the table.
            if (auto f = feed.removed(items, item, *outlet, **row); !f) return internal(f.error());
            if (auto d = db.run("DELETE FROM transaction_items WHERE id = ?", {item}); !d)
                return internal(d.error());
            // Runs after the DELETE so that the removed line no longer counts in the totals.
            if (auto t = refresh_order_totals(db, feed, p.org_id, *outlet, id); !t)
                return std::unexpected(t.error());
            // Drops the item from the ticket and may finish it: if the removed item was the only
            // one not ready, the ticket turns ready.
            auto queued = sync_kitchen_ticket(db, p.org_id, *outlet, id, s.now(), now);
            if (!queued) return std::unexpected(queued.error());
            ticket = *queued;
            return json{{"message", "Item dihapus"}};
        });
    if (!removed) return std::unexpected(removed.error());
    announce_ticket(s, ticket);
    return Reply::of(*removed);
}

}  // namespace

// The names after the colons are the keys the handlers read with ex.params.at, which throws on a
// missing key, so id and itemId must stay the same on both sides.
void register_order_routes(Api& api) {
    api.authed({
        {http::verb::post, "/orders/send-to-kitchen", send_to_kitchen},
        {http::verb::post, "/orders/:id/add-items", add_items},
        {http::verb::post, "/orders/:id/remove-item/:itemId", remove_item},
    });
}

}  // namespace quilby::server
