/*
 * Lets a guest at a table order and call for service through the table's QR token, without a staff
 * login. A session is opened from the token, and its first order creates a pending sale and
 * occupies the table; later orders in that session add lines to the same sale. Organisation and
 * outlet are taken from the table found, not from the request. A separate function moves a kitchen
 * ticket's arrival time back.
 */
#include "food_service/guest_side.hpp"

#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "cashier/cashier_tables.hpp"
#include "cashier/kitchen_orders.hpp"
#include "cashier/kitchen_tickets.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"

namespace quilby::server {
namespace {

// A guest order belongs to no staff member; the sale records the guest service as its maker.
constexpr std::string_view GUEST_USER = "qr-guest";

// The table a token leads to, copied out of the row. Its org_id and outlet_id scope what the guest
// functions write.
struct GuestTable {
    std::string id;
    std::string org_id;
    std::string outlet_id;
    std::string number;
};

// The token is the guest's only proof of being at the table. An unknown token and an inactive
// table get the same answer, and an empty token is refused before the query.
std::expected<GuestTable, HttpError> table_by_token(Db& db, const std::string& token) {
    if (token.empty()) return unprocessable("token wajib diisi");
    auto row = db.one(
        "SELECT id, org_id, outlet_id, table_number FROM fnb_tables WHERE qr_token = ? AND "
        "is_active = 1",
        {token});
    if (!row) return internal(row.error());
    if (!*row) return not_found("QR tidak berlaku");
    return GuestTable{(*row)->text(0), (*row)->text(1), (*row)->text(2), (*row)->text(3)};
}

struct GuestSession {
    GuestTable table;
    std::string id;
    // Empty until the session's first order. place_guest_order uses it to choose between starting
    // a sale and adding to one.
    std::optional<std::string> transaction_id;
    // Null when the guest gave no number, which is kept apart from a stated 0.
    json guest_count;
};

// An open session still on its table's current link.
std::expected<GuestSession, HttpError> live_session(Db& db, const std::string& session_id) {
    // The join also compares the token, so giving a table a new qr_token ends the sessions opened
    // with the old one, without touching their rows.
    auto row = db.one(
        "SELECT q.token, q.transaction_id, q.guest_count FROM qr_sessions q JOIN fnb_tables t ON "
        "t.id = q.table_id AND t.qr_token = q.token WHERE q.id = ? AND q.closed_at IS NULL",
        {session_id});
    if (!row) return internal(row.error());
    // Unknown, closed and outdated sessions all answer 410, which tells the client to scan again
    // and not to retry.
    if (!*row) return std::unexpected(HttpError{410, "Sesi QR sudah berakhir"});
    // The query above does not look at is_active; this lookup does, so a session stops working
    // when its table is switched off.
    auto table = table_by_token(db, (*row)->text(0));
    if (!table) return std::unexpected(table.error());
    return GuestSession{*table, session_id, (*row)->opt_text(1),
                        (*row)->null(2) ? json() : json((*row)->integer(2))};
}

}  // namespace

// Only stores the session. The table stays free and no sale is made until an order is placed, so a
// guest who just looks at the menu blocks nobody. Several sessions may be open on one table.
std::expected<json, HttpError> open_guest_session(Services& s, const json& body) {
    const std::string token = text_of(body, "token");
    auto count = optional_int(body, "guest_count");
    if (!count) return std::unexpected(count.error());
    const std::string name = text_of(body, "guest_name");
    const std::string now = iso_utc(s.now());
    return s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto table = table_by_token(db, token);
        if (!table) return std::unexpected(table.error());
        const std::string id = random_uuid();
        auto r = db.run(
            "INSERT INTO qr_sessions (id, org_id, outlet_id, table_id, token, guest_name, "
            "guest_count, started_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {id, table->org_id, table->outlet_id, table->id, token,
             name.empty() ? SqlValue() : SqlValue(name), *count ? SqlValue(**count) : SqlValue(),
             now});
        if (!r) return internal(r.error());
        return json{{"session_id", id},
                    {"table_id", table->id},
                    {"table_number", table->number},
                    {"outlet_id", table->outlet_id}};
    });
}

std::expected<json, HttpError> place_guest_order(Services& s, const json& body) {
    const std::string session_id = text_of(body, "session_id");
    auto lines = parse_order_lines(body);
    if (!lines) return std::unexpected(lines.error());
    const std::string notes = text_of(body, "notes");
    const int64_t now_ms = s.now();
    const std::string now = iso_utc(now_ms);
    std::string org_id;
    // write_with_feed needs the organisation before its callback starts, so a short read finds it
    // through the session first.
    auto org = s.store.read([&](Db& db) -> std::expected<std::string, HttpError> {
        auto session = live_session(db, session_id);
        if (!session) return std::unexpected(session.error());
        return session->table.org_id;
    });
    if (!org) return std::unexpected(org.error());
    // Filled inside the callback but declared outside, because the announcement is made after the
    // write has finished.
    TicketChange ticket;
    auto placed =
        write_with_feed(s, *org, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            // The session is loaded again, as it may have been closed or tied to a sale since the
            // read above.
            auto session = live_session(db, session_id);
            if (!session) return std::unexpected(session.error());
            const GuestTable& t = session->table;
            std::string txn;
            if (session->transaction_id) {
                txn = *session->transaction_id;
                auto sale = db.one("SELECT status FROM transactions WHERE id = ?", {txn});
                if (!sale) return internal(sale.error());
                // Lines may be added only while the sale is pending. Once it has any other status,
                // the session cannot start a second sale and the guest gets a conflict.
                if (!*sale || (*sale)->text(0) != "pending")
                    return conflict("Pesanan meja ini sudah ditutup");
            } else {
                auto held = db.one(
                    "SELECT t.current_transaction_id, t.status, o.code FROM fnb_tables t JOIN "
                    "outlets o ON o.id = t.outlet_id WHERE t.id = ?",
                    {t.id});
                if (!held || !*held) return internal("table vanished");
                // The first order needs a table with no current sale that is not being cleaned. If
                // two sessions are open on one table, the first to order takes it and the other is
                // refused here.
                if (!(*held)->null(0) || (*held)->text(1) == "cleaning")
                    return conflict("Meja " + t.number + " sedang dipakai");
                // The shared sale function expects a Principal, so one is built from the fixed
                // guest user and the table's organisation.
                const Principal guest{.user_id = std::string(GUEST_USER), .org_id = t.org_id};
                auto made = insert_pending_sale(
                    db, feed, guest,
                    PendingSale{.outlet_id = t.outlet_id,
                                .outlet_code = (*held)->text(2),
                                .customer_id = {},
                                .order_type = "dine_in",
                                .table_number = t.number,
                                .table_id = t.id,
                                .guest_count =
                                    session->guest_count.is_null() ? json(0) : session->guest_count,
                                .notes = notes.empty() ? json() : json(notes),
                                .source = "qr"},
                    now_ms, now);
                if (!made) return std::unexpected(made.error());
                txn = *made;
                // Seats the table together with the sale. The current_transaction_id set here is
                // what makes the check above refuse other sessions, and the feed entry reports the
                // changed table row.
                auto seat = db.run(
                    "UPDATE fnb_tables SET status = 'occupied', current_transaction_id = ?, "
                    "occupied_at = ?, guest_count = ?, updated_at = ? WHERE id = ?",
                    {txn, now,
                     session->guest_count.is_null() ? SqlValue()
                                                    : SqlValue(session->guest_count.get<int64_t>()),
                     now, t.id});
                if (!seat) return internal(seat.error());
                if (auto f = feed.row(fnb_tables_table(), t.id, "update", t.outlet_id); !f)
                    return internal(f.error());
                // Ties the sale to the session. Without this the next order would take the
                // first-order path again and be refused, because the table is now occupied by the
                // guest's own sale.
                auto tied = db.run("UPDATE qr_sessions SET transaction_id = ? WHERE id = ?",
                                   {txn, session_id});
                if (!tied) return internal(tied.error());
            }
            // Both paths meet here with txn set. The lines go in first, so that the totals and the
            // kitchen ticket are brought up to date with them already in the sale.
            if (auto r = add_order_lines(db, feed, t.org_id, t.outlet_id, txn, *lines, now); !r)
                return std::unexpected(r.error());
            if (auto r = refresh_order_totals(db, feed, t.org_id, t.outlet_id, txn); !r)
                return std::unexpected(r.error());
            auto queued = sync_kitchen_ticket(db, t.org_id, t.outlet_id, txn, now_ms, now);
            if (!queued) return std::unexpected(queued.error());
            ticket = *queued;
            auto number = db.one("SELECT transaction_number FROM transactions WHERE id = ?", {txn});
            if (!number || !*number) return internal("order vanished");
            return json{{"transaction_id", txn},
                        {"transaction_number", (*number)->text(0)},
                        {"kitchen_order_id", ticket.ticket_id}};
        });
    if (!placed) return std::unexpected(placed.error());
    // Announced only after the write succeeded, so the kitchen is not told of an order that
    // failed.
    announce_ticket(s, ticket);
    return placed;
}

// Works from the table's token and not from a session, so a guest can call before opening one or
// after it has ended. An empty call_type becomes "waiter".
std::expected<json, HttpError> raise_waiter_call(Services& s, const json& body) {
    const std::string token = text_of(body, "token");
    std::string type = text_of(body, "call_type");
    if (type.empty()) type = "waiter";
    const std::string message = text_of(body, "message");
    const std::string now = iso_utc(s.now());
    return s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto table = table_by_token(db, token);
        if (!table) return std::unexpected(table.error());
        const std::string id = random_uuid();
        auto r = db.run(
            "INSERT INTO waiter_calls (id, org_id, outlet_id, table_id, table_number, call_type, "
            "message, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {id, table->org_id, table->outlet_id, table->id, table->number, type,
             message.empty() ? SqlValue() : SqlValue(message), now});
        if (!r) return internal(r.error());
        return json{{"id", id}, {"table_number", table->number}, {"call_type", type}};
    });
}

// Makes a kitchen ticket look older by moving its arrival time back; 90 seconds takes 90000 from
// arrived_ms. Repeated calls add up, since each subtracts from the stored value.
std::expected<json, HttpError> backdate_kitchen_order(Services& s, const std::string& order_id,
                                                      const json& body) {
    auto seconds = optional_int(body, "seconds");
    if (!seconds) return std::unexpected(seconds.error());
    // A missing value is refused like a negative one, which would move the arrival forward. 0 is
    // accepted and changes no time.
    if (!*seconds || **seconds < 0) return unprocessable("seconds harus 0 atau lebih");
    const int64_t shift = **seconds * 1000;
    return s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto r = db.run("UPDATE kitchen_tickets SET arrived_ms = arrived_ms - ? WHERE id = ?",
                        {shift, order_id});
        if (!r) return internal(r.error());
        // No changed row means there is no ticket with this id, so the function stops before
        // touching items.
        if (*r == 0) return not_found("Pesanan dapur tidak ditemukan");
        // The items carry their own arrival time and must move by the same amount, or they would
        // no longer agree with their ticket.
        auto items = db.run(
            "UPDATE kitchen_ticket_items SET arrived_ms = arrived_ms - ? WHERE ticket_id = ?",
            {shift, order_id});
        if (!items) return internal(items.error());
        return json{{"id", order_id}, {"moved_back_sec", **seconds}};
    });
}

}  // namespace quilby::server
