// The kitchen display: the outlet's kitchen orders with their items, the day's figures, and the
// cooks' steps on items and whole orders. Every step reaches the outlet's kitchen streams.
// Cancelling voids the order's unpaid sale and frees its table.
#include <fmt/format.h>

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "api/kitchen_events.hpp"
#include "api/paging.hpp"
#include "api/scope.hpp"
#include "cashier/cashier_tables.hpp"
#include "cashier/kitchen_tickets.hpp"
#include "core/time_text.hpp"
#include "food_service/records.hpp"
#include "food_service/routes.hpp"

namespace quilby::server {
namespace {

constexpr int64_t DEFAULT_LIMIT = 50;
// set_order_status checks its input against this list, although it refuses "pending" as well.
// list_orders does not check its filter, so an unknown status there simply matches no order.
constexpr std::array<std::string_view, 5> ORDER_STATUSES{"pending", "preparing", "ready", "served",
                                                         "cancelled"};

// An order whose sale was voided elsewhere (the orders page) is cancelled for the kitchen too.
constexpr std::string_view TICKET_STATUS =
    "CASE WHEN x.status = 'voided' THEN 'cancelled' ELSE k.status END";

// Whole seconds with the rest cut off: 1,999 ms gives 1. An arrival later than the given time
// counts as 0 rather than as a negative wait.
int64_t elapsed_sec(int64_t now_ms, int64_t since_ms) {
    return std::max<int64_t>(0, (now_ms - since_ms) / 1000);
}

// Product names, quantity and notes are read from the sale's own lines, joined on item_id, so the
// kitchen shows what the sale holds. The caller passes the time in, which measures a ticket and
// its items against the same instant. Elapsed time runs from the item's own arrival, so a line
// added later shows a shorter wait than its ticket.
std::expected<json, HttpError> ticket_items(Db& db, const std::string& ticket_id, int64_t now_ms) {
    auto rows = db.all(
        "SELECT i.item_id, i.status, ti.quantity, ti.product_name, ti.variant_name, ti.notes, "
        "i.arrived_ms FROM kitchen_ticket_items i JOIN transaction_items ti ON ti.id = i.item_id "
        "WHERE i.ticket_id = ? ORDER BY ti.sort_order, i.arrived_ms",
        {ticket_id});
    if (!rows) return internal(rows.error());
    json items = json::array();
    for (const auto& r : *rows)
        items.push_back({{"id", r.text(0)},
                         {"status", r.text(1)},
                         {"quantity", money_json(r.real(2))},
                         {"product_name", r.text(3)},
                         {"variant_name", r.opt_text(4) ? json(r.text(4)) : json()},
                         {"notes", r.opt_text(5) ? json(r.text(5)) : json()},
                         {"elapsed_sec", elapsed_sec(now_ms, r.integer(6))}});
    return items;
}

// The condition text and its arguments grow side by side, and the count and the page both use
// them, so the total fits the rows shown. Items are then fetched ticket by ticket within the same
// read.
Outcome list_orders(Services& s, Exchange& ex, const Principal& p) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    auto paging = parse_paging(ex, DEFAULT_LIMIT);
    if (!paging) return std::unexpected(paging.error());
    const auto statuses = comma_list(ex.query_value("status").value_or(""));
    std::string where = "k.org_id = ? AND k.outlet_id = ?";
    SqlArgs args{p.org_id, *scope->outlet_id};
    // Stays true only while every requested status is pending or preparing. "pending,preparing" is
    // sorted oldest first; "pending,ready" or no filter at all is sorted newest first.
    bool only_open = !statuses.empty();
    if (!statuses.empty()) {
        where += fmt::format(" AND {} IN ({})", TICKET_STATUS, placeholders(statuses.size()));
        // Values are bound in the order of the placeholders written above; the text from the query
        // never enters the SQL itself.
        for (const auto& st : statuses) {
            args.emplace_back(st);
            only_open = only_open && (st == "pending" || st == "preparing");
        }
    }
    // Open orders oldest first, as the kitchen works them; any other view newest first.
    const std::string order = only_open ? "k.arrived_ms, k.id" : "k.arrived_ms DESC, k.id";
    const int64_t now = s.now();
    return s.store.read([&](Db& db) -> Outcome {
        // The join is needed even for the count, because TICKET_STATUS reads the sale's status
        // through x.
        const std::string from =
            "FROM kitchen_tickets k JOIN transactions x ON x.id = k.transaction_id WHERE " + where;
        auto total = db.one("SELECT COUNT(*) " + from, args);
        if (!total) return internal(total.error());
        // Limit and offset go into a copy, so args keeps just the values that the WHERE clause
        // binds.
        SqlArgs page_args = args;
        page_args.emplace_back(paging->per_page);
        page_args.emplace_back(paging->offset());
        // Columns are read by position below. The status is the one TICKET_STATUS works out, so an
        // order of a voided sale is listed as cancelled whatever its ticket row says. Both
        // orderings end in k.id, which keeps tickets with the same arrival time in a fixed order
        // from page to page.
        auto rows = db.all(
            fmt::format("SELECT k.id, k.transaction_id, {}, x.transaction_number, x.table_number, "
                        "x.source, x.notes, k.arrived_ms, (SELECT COUNT(*) FROM "
                        "kitchen_ticket_items i WHERE i.ticket_id = k.id), (SELECT COUNT(*) FROM "
                        "kitchen_ticket_items i WHERE i.ticket_id = k.id AND i.status = 'ready') "
                        "{} ORDER BY {} LIMIT ? OFFSET ?",
                        TICKET_STATUS, from, order),
            page_args);
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows) {
            // A failure on one ticket's items fails the whole list; no partial page is answered.
            auto items = ticket_items(db, r.text(0), now);
            if (!items) return std::unexpected(items.error());
            data.push_back({{"id", r.text(0)},
                            {"transaction_id", r.text(1)},
                            {"status", r.text(2)},
                            {"order_number", r.text(3)},
                            {"table_number", r.text(4)},
                            {"source", r.opt_text(5) ? json(r.text(5)) : json("pos")},
                            {"notes", r.opt_text(6) ? json(r.text(6)) : json()},
                            {"created_at", iso_utc(r.integer(7))},
                            {"elapsed_sec", elapsed_sec(now, r.integer(7))},
                            {"items_total", r.integer(8)},
                            {"items_ready", r.integer(9)},
                            {"items", *items}});
        }
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

// Open orders whatever their day; served orders and the preparation time of today's orders in
// the outlet's zone.
Outcome summary(Services& s, Exchange& ex, const Principal& p) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    const int64_t now = s.now();
    return s.store.read([&](Db& db) -> Outcome {
        // An outlet without a row falls back to DEFAULT_TIMEZONE, so the figures can still be
        // worked out.
        auto zone = db.one("SELECT timezone FROM outlets WHERE id = ?", {*scope->outlet_id});
        if (!zone) return internal(zone.error());
        const std::string tz = *zone ? (*zone)->text(0) : std::string(DEFAULT_TIMEZONE);
        // The local date is read as midnight UTC and then shifted by the zone's offset. At 420
        // minutes ahead of UTC, 25,200,000 ms are taken off, so the day begins at 17:00 UTC of the
        // day before.
        const int64_t day_start =
            *parse_iso(business_date(now, tz)) - int64_t(zone_offset_minutes(tz)) * 60'000;
        // The inner query works out the kitchen's status once, as st, and the sums test that. SUM
        // over no rows is NULL, hence the COALESCE. Served orders count by arrival, not by
        // serving: one that arrived before midnight and was served after it is not in today's
        // figure. The average takes today's arrivals that have a ready time and were not
        // cancelled.
        auto row = db.one(
            fmt::format("SELECT COALESCE(SUM(st = 'pending'), 0), COALESCE(SUM(st = "
                        "'preparing'), 0), COALESCE(SUM(st = 'ready'), 0), COALESCE(SUM(st = "
                        "'served' AND arrived_ms >= ?), 0), AVG(CASE WHEN ready_ms IS NOT NULL "
                        "AND arrived_ms >= ? AND st != 'cancelled' THEN ready_ms - arrived_ms "
                        "END) FROM (SELECT {} AS st, k.arrived_ms, k.ready_ms FROM "
                        "kitchen_tickets k JOIN transactions x ON x.id = k.transaction_id WHERE "
                        "k.org_id = ? AND k.outlet_id = ?)",
                        TICKET_STATUS),
            {day_start, day_start, p.org_id, *scope->outlet_id});
        if (!row) return internal(row.error());
        const Row& r = **row;
        // With no finished order today the average is NULL and is answered as 0. Otherwise
        // milliseconds become rounded seconds: 90,500 gives 91.
        return Reply::of({{"pending", r.integer(0)},
                          {"preparing", r.integer(1)},
                          {"ready", r.integer(2)},
                          {"served", r.integer(3)},
                          {"avg_prep_sec", r.null(4) ? 0 : std::llround(r.real(4) / 1000.0)}});
    });
}

// Carries both statuses because they can differ: a voided sale makes status "cancelled", while
// sale_status keeps "voided". Steps test the first, and void_for_kitchen tests the second.
struct Ticket {
    std::string id;
    std::string outlet_id;
    std::string transaction_id;
    std::string status;       // as the kitchen sees it
    std::string sale_status;  // the sale's own
};

// The query passed in must select the five Ticket columns in field order and bind an id, then the
// organisation. A ticket of another organisation is therefore reported as not found, while one at
// an outlet the user does not work in is refused as forbidden.
std::expected<Ticket, HttpError> load_ticket(Db& db, const Principal& p, const std::string& sql,
                                             const std::string& id) {
    auto row = db.one(sql, {id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Pesanan dapur tidak ditemukan");
    Ticket t{(*row)->text(0), (*row)->text(1), (*row)->text(2), (*row)->text(3), (*row)->text(4)};
    auto ok = user_has_outlet(db, p, t.outlet_id);
    if (!ok) return std::unexpected(ok.error());
    if (!*ok) return forbidden("Anda tidak punya akses ke outlet ini");
    return t;
}

// Runs a step on a ticket in one feed transaction and announces it after the commit.
template <class F>
Outcome kitchen_step(Services& s, const Principal& p, F&& step) {
    // Filled inside the transaction and used after it. A failed step returns before the
    // announcement, so the kitchen streams do not hear of a change that was not kept.
    TicketChange change;
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto ticket = step(db, feed);
            if (!ticket) return std::unexpected(ticket.error());
            change = {p.org_id, ticket->outlet_id, ticket->id, ticket->transaction_id, false, true};
            return json{{"message", "Status diperbarui"}, {"id", ticket->id}};
        });
    if (!done) return std::unexpected(done.error());
    announce_ticket(s, change);
    return Reply::of(*done);
}

// Shared by the item and the order route; which statuses are acceptable is decided by each
// handler.
std::expected<std::string, HttpError> status_of(const Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    return text_field(*body, "status");
}

// The id in the path is an item's, and the ticket is found through it. Only "preparing" and
// "ready" can be asked for, and that is checked before a transaction is opened.
Outcome set_item_status(Services& s, Exchange& ex, const Principal& p) {
    auto status = status_of(ex);
    if (!status) return std::unexpected(status.error());
    if (*status != "preparing" && *status != "ready")
        return unprocessable("Status item tidak dikenal");
    const std::string id = ex.params.at("id");
    // One clock reading gives both the number and the text form, so the two agree within the step.
    const int64_t now_ms = s.now();
    const std::string now = iso_utc(now_ms);
    return kitchen_step(s, p, [&](Db& db, ChangeFeed&) -> std::expected<Ticket, HttpError> {
        auto ticket = load_ticket(
            db, p,
            fmt::format("SELECT k.id, k.outlet_id, k.transaction_id, {}, x.status FROM "
                        "kitchen_ticket_items i JOIN kitchen_tickets k ON k.id = i.ticket_id JOIN "
                        "transactions x ON x.id = k.transaction_id WHERE i.item_id = ? AND "
                        "k.org_id = ?",
                        TICKET_STATUS),
            id);
        if (!ticket) return std::unexpected(ticket.error());
        // Items can change only while their order is open. Since the status includes the sale's,
        // an item of a voided sale is refused here too.
        if (ticket->status != "pending" && ticket->status != "preparing")
            return conflict("Pesanan sudah " + ticket->status);
        // The query above has just matched this item in the same transaction, so a missing row is
        // an internal error and not a "not found" answer.
        auto item = db.one("SELECT status FROM kitchen_ticket_items WHERE item_id = ?", {id});
        if (!item || !*item) return internal("item vanished");
        // From "pending" both targets pass, so "preparing" may be skipped. From "preparing" only
        // "ready" passes, and from "ready" nothing does.
        const std::string from = (*item)->text(0);
        // Items only move forward: pending, preparing, ready.
        if (from == "ready" || from == *status) return conflict("Item sudah " + from);
        auto r =
            db.run("UPDATE kitchen_ticket_items SET status = ? WHERE item_id = ?", {*status, id});
        if (!r) return internal(r.error());
        // Runs after the item's update, within the same transaction, so it works from the new item
        // status and a failure here fails the whole step.
        if (auto settled = settle_ticket_status(db, ticket->id, now_ms, now); !settled)
            return std::unexpected(settled.error());
        // The status in this ticket is the one loaded before the change; kitchen_step uses only
        // its ids.
        return *ticket;
    });
}

// The sale leaves the day's takings and the table it held is free.
std::expected<void, HttpError> void_for_kitchen(Db& db, ChangeFeed& feed, const Principal& p,
                                                const Ticket& t, const std::string& now) {
    if (t.sale_status == "voided") return {};
    // A sale that is no longer pending cannot be undone from the kitchen; the answer sends the
    // user to the transaction history.
    if (t.sale_status != "pending")
        return conflict("Pesanan sudah dibayar; batalkan lewat riwayat transaksi");
    // One clock value is drawn and used for both clock columns and for the feed entry, so the
    // stored row and its announcement carry the same stamp.
    const int64_t hlc = feed.draw();
    auto r = db.run(
        "UPDATE transactions SET status = 'voided', voided_at = ?, voided_by = ?, void_reason = "
        "?, hlc_timestamp = ?, crdt_clock = ? WHERE id = ? AND status = 'pending'",
        {now, p.user_id, "Dibatalkan dari dapur", hlc, hlc, t.transaction_id});
    if (!r) return internal(r.error());
    // The update repeats the pending condition, so a sale that has left that state changes no row
    // and ends in a conflict instead of being voided over.
    if (*r != 1) return conflict("Transaksi sudah berubah");
    if (auto f = feed.row_at(*snapshot_table("transactions"), t.transaction_id, "update",
                             t.outlet_id, hlc);
        !f)
        return internal(f.error());
    // Tables are found by the sale they hold now. A table that has since been given another sale
    // is left alone, and a sale without a table gives no rows.
    auto tables =
        db.all("SELECT id FROM fnb_tables WHERE org_id = ? AND current_transaction_id = ?",
               {p.org_id, t.transaction_id});
    if (!tables) return internal(tables.error());
    for (const auto& row : *tables) {
        // Everything about the seating is cleared along with the status, so the next guests do not
        // inherit the old sale, time or guest count.
        auto freed = db.run(
            "UPDATE fnb_tables SET status = 'available', current_transaction_id = NULL, "
            "occupied_at = NULL, occupied_by = NULL, guest_count = NULL, updated_at = ? WHERE id "
            "= ?",
            {now, row.text(0)});
        if (!freed) return internal(freed.error());
        if (auto f = feed.row(fnb_tables_table(), row.text(0), "update", t.outlet_id); !f)
            return internal(f.error());
    }
    return {};
}

// Moves a whole ticket one step. Cancelling also voids the sale, and marking ready also carries
// the items along, all in the one transaction that kitchen_step opens.
Outcome set_order_status(Services& s, Exchange& ex, const Principal& p) {
    auto status = status_of(ex);
    if (!status) return std::unexpected(status.error());
    // "pending" is a known status, but no step leads back to it, so it is refused before anything
    // is loaded.
    if (*status == "pending" ||
        std::find(ORDER_STATUSES.begin(), ORDER_STATUSES.end(), *status) == ORDER_STATUSES.end())
        return unprocessable("Status pesanan tidak dikenal");
    const std::string id = ex.params.at("id");
    const int64_t now_ms = s.now();
    const std::string now = iso_utc(now_ms);
    return kitchen_step(s, p, [&](Db& db, ChangeFeed& feed) -> std::expected<Ticket, HttpError> {
        auto ticket = load_ticket(
            db, p,
            fmt::format("SELECT k.id, k.outlet_id, k.transaction_id, {}, x.status FROM "
                        "kitchen_tickets k JOIN transactions x ON x.id = k.transaction_id WHERE "
                        "k.id = ? AND k.org_id = ?",
                        TICKET_STATUS),
            id);
        if (!ticket) return std::unexpected(ticket.error());
        const std::string& from = ticket->status;
        const bool open = from == "pending" || from == "preparing";
        // A pending order may go straight to ready, but serving needs ready first. Ready orders
        // can no longer be cancelled here, served and cancelled ones accept nothing, and asking
        // for the current status again is refused.
        const bool allowed =
            (*status == "preparing" && from == "pending") || (*status == "ready" && open) ||
            (*status == "served" && from == "ready") || (*status == "cancelled" && open);
        if (!allowed) return conflict("Pesanan " + from + " tidak bisa menjadi " + *status);
        // The void comes before the ticket's own update, so a paid sale stops the step while the
        // ticket is still unchanged.
        if (*status == "cancelled")
            if (auto v = void_for_kitchen(db, feed, p, *ticket, now); !v)
                return std::unexpected(v.error());
        // The items follow their order, so items_ready equals items_total once the whole order is
        // marked ready.
        if (*status == "ready") {
            auto items =
                db.run("UPDATE kitchen_ticket_items SET status = 'ready' WHERE ticket_id = ?",
                       {ticket->id});
            if (!items) return internal(items.error());
        }
        // The ready time is written only on the step to ready and kept by the others. A served
        // order therefore still counts in the summary's average.
        auto r = db.run(
            "UPDATE kitchen_tickets SET status = ?, ready_ms = CASE WHEN ? = 'ready' THEN ? ELSE "
            "ready_ms END, updated_at = ? WHERE id = ?",
            {*status, *status, now_ms, now, ticket->id});
        if (!r) return internal(r.error());
        return *ticket;
    });
}

}  // namespace

// The item route takes an item's id and the order route a ticket's id; the two are not
// interchangeable.
void register_kds_routes(Api& api) {
    api.authed({
        {http::verb::get, "/kds/orders", list_orders},
        {http::verb::get, "/kds/summary", summary},
        {http::verb::put, "/kds/items/:id/status", set_item_status},
        {http::verb::put, "/kds/orders/:id/status", set_order_status},
    });
}

}  // namespace quilby::server
