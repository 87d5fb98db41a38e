// The food outlet's tables as the cashier uses them: the ones that can take an order, the
// status after a sale, and seating a paid dine-in sale. Changes enter the change feed.
#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "api/paging.hpp"
#include "cashier/cashier_tables.hpp"
#include "cashier/routes.hpp"
#include "core/time_text.hpp"

namespace quilby::server {
namespace {

// Serves three cashier routes on the table rows: a filtered, paged floor list, a status change,
// and the linking of a sale to a table. The list reads its count and rows in one store callback
// and enriches occupied rows through add_occupancy. Both writes check their request body first and
// then go through change_table, which tests access, runs the handler's update, records it in the
// feed and replies with the row read back. The shared state is current_transaction_id: assign sets
// it for a sale that is not completed, set_status clears it when the table is freed, and the
// for_order filter requires it to be null.
constexpr std::array<std::string_view, 5> STATUSES{"available", "occupied", "reserved", "cleaning",
                                                   "inactive"};

// For an occupied table: who opened its running order, the order's number and total, and how
// long the guests have sat.
std::expected<void, HttpError> add_occupancy(Db& db, json& t, int64_t now_ms) {
    // A table in another status passes through unchanged, so the extra keys appear on occupied
    // rows only.
    if (t.value("status", "") != "occupied") return {};
    // The column is null after a completed sale was seated (see assign), so the type is tested
    // first: get on a JSON null would throw.
    const std::string txn = t.value("current_transaction_id", json()).is_string()
                                ? t["current_transaction_id"].get<std::string>()
                                : std::string();
    // The LEFT JOIN keeps the order when its user row is missing; the name is then null while
    // number and total still show.
    auto row = db.one(
        "SELECT x.transaction_number, x.total, x.created_at, u.name FROM transactions x LEFT "
        "JOIN users u ON u.id = x.user_id WHERE x.id = ?",
        {txn});
    if (!row) return internal(row.error());
    std::optional<int64_t> since;
    if (const auto at = t.value("occupied_at", json()); at.is_string())
        since = parse_iso(at.get<std::string>());
    if (*row) {
        t["transaction_number"] = (*row)->text(0);
        t["transaction_total"] = money_json((*row)->real(1));
        t["occupied_by_name"] = (*row)->opt_text(3) ? json((*row)->text(3)) : json();
        if (!since) since = parse_iso((*row)->text(2));
    } else if (const auto by = t.value("occupied_by", json()); by.is_string()) {
        // With no order found, the name comes from the user id that assign stored in occupied_by.
        // If that user does not exist either, the key is not set here.
        auto user = db.one("SELECT name FROM users WHERE id = ?", {by.get<std::string>()});
        if (!user) return internal(user.error());
        if (*user) t["occupied_by_name"] = (*user)->text(0);
    }
    // Whole minutes, rounded down: 150000 ms gives 2. A start later than the server's clock gives
    // 0 instead of a negative time. occupied_at is preferred, and the order's creation time stands
    // in when it is absent.
    if (since) t["occupied_duration_min"] = std::max<int64_t>(0, (now_ms - *since) / 60000);
    return {};
}

Outcome list(Services& s, Exchange& ex, const Principal& p) {
    // An outlet's floor fits one page: without paging the whole floor comes back.
    auto paging = parse_paging(ex, MAX_PER_PAGE);
    if (!paging) return std::unexpected(paging.error());
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    // The text and args grow in step: placeholders are bound by position, so a new condition must
    // append its value at the same point. The count and the page query share both.
    std::string where = " WHERE org_id = ? AND outlet_id = ?";
    SqlArgs args{p.org_id, *scope->outlet_id};
    // The for_order flag wins over a status: status=occupied with for_order=true still lists the
    // free tables.
    const std::string status = ex.query_value("status").value_or("");
    // "for_order": free tables with no order on them.
    if (status == "for_order" || ex.query_value("for_order").value_or("") == "true") {
        where += " AND status = 'available' AND current_transaction_id IS NULL";
    } else if (!status.empty()) {
        where += " AND status = ?";
        args.emplace_back(status);
    }
    if (const auto active = ex.query_value("is_active"); active && !active->empty()) {
        where += " AND is_active = ?";
        // Only "true" and "1" ask for active tables; another non-empty value, such as "0", asks
        // for inactive ones.
        args.emplace_back(*active == "true" || *active == "1" ? 1 : 0);
    }
    if (const auto location = ex.query_value("location"); location && !location->empty()) {
        where += " AND location = ?";
        args.emplace_back(*location);
    }
    if (const auto search = ex.query_value("search"); search && !search->empty()) {
        where += " AND table_number LIKE ? ESCAPE '\\'";
        args.emplace_back(like_pattern(*search));
    }
    // One clock reading serves the whole page, so the sitting times of its tables are comparable.
    const int64_t now = s.now();
    return s.store.read([&](Db& db) -> Outcome {
        auto total = db.one("SELECT COUNT(*) FROM fnb_tables" + where, args);
        if (!total || !*total) return internal(total ? "count not readable" : total.error());
        // The limit and offset go into a copy, last, because their placeholders end the page
        // statement.
        SqlArgs page_args = args;
        page_args.emplace_back(paging->per_page);
        page_args.emplace_back(paging->offset());
        // The cast sorts numerically, so table "2" comes before "10". Names that do not start with
        // a number cast to 0 and fall back to text order, and the id settles ties so that pages do
        // not overlap.
        auto rows = db.all(select_columns(fnb_tables_table()) + where +
                               " ORDER BY CAST(table_number AS INTEGER), table_number, id LIMIT ? "
                               "OFFSET ?",
                           page_args);
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows) {
            json t = row_json(fnb_tables_table(), r);
            // The column holds JSON as text. With exceptions switched off, unreadable text yields
            // a discarded value, which the next line turns into an empty list instead of failing
            // the page.
            t["merged_with"] = json::parse(t.value("merged_with", "[]"), nullptr, false);
            if (t["merged_with"].is_discarded()) t["merged_with"] = json::array();
            if (auto extra = add_occupancy(db, t, now); !extra)
                return std::unexpected(extra.error());
            data.push_back(std::move(t));
        }
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

// Table writes: the table must belong to the organisation and an outlet of the user.
template <class F>
Outcome change_table(Services& s, const Principal& p, const std::string& id, F&& change) {
    // An error at one step ends the callback there, so a change that was refused never reaches the
    // feed call.
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto table = user_table(db, p, id);
            if (!table) return std::unexpected(table.error());
            // The outlet comes from the stored table, not from the request. The handler's change
            // receives it, and the feed entry is filed under it.
            const std::string outlet = table->value("outlet_id", "");
            if (auto r = change(db, outlet); !r) return std::unexpected(r.error());
            if (auto f = feed.row(fnb_tables_table(), id, "update", outlet); !f)
                return internal(f.error());
            // Read after the update, so the reply shows the stored values, including the new
            // updated_at.
            auto stored = read_row(db, fnb_tables_table(), id);
            if (!stored || !*stored) return internal("table vanished");
            return **stored;
        });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

Outcome set_status(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto status = text_field(*body, "status");
    if (!status) return std::unexpected(status.error());
    // The match is exact: "Available" with a capital is refused.
    if (std::find(STATUSES.begin(), STATUSES.end(), *status) == STATUSES.end())
        return unprocessable("Status meja tidak dikenal");
    const std::string now = iso_utc(s.now());
    return change_table(
        s, p, ex.params.at("id"),
        [&](Db& db, const std::string&) -> std::expected<void, HttpError> {
            // A table that an unpaid order still holds cannot be freed from under it.
            auto held = db.one(
                "SELECT 1 FROM fnb_tables t JOIN transactions x ON x.id = t.current_transaction_id "
                "WHERE t.id = ? AND x.status = 'pending'",
                {ex.params.at("id")});
            if (!held) return internal(held.error());
            // Setting "occupied" again is allowed while a pending order holds the table; the other
            // four statuses are refused.
            if (*held && *status != "occupied")
                return conflict("Meja masih memiliki pesanan yang belum dibayar");
            // "available" and "cleaning" drop the order link and guest count; the other statuses
            // keep them. The check above has run by now, so a link to a pending order is not
            // dropped here.
            const bool free = *status == "available" || *status == "cleaning";
            auto r = db.run(
                "UPDATE fnb_tables SET status = ?, updated_at = ?, current_transaction_id = CASE "
                "WHEN "
                "? THEN NULL ELSE current_transaction_id END, guest_count = CASE WHEN ? THEN NULL "
                "ELSE guest_count END WHERE id = ?",
                {*status, now, free ? 1 : 0, free ? 1 : 0, ex.params.at("id")});
            if (!r) return internal(r.error());
            return {};
        });
}

Outcome assign(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto txn = text_field(*body, "transaction_id");
    if (!txn) return std::unexpected(txn.error());
    auto guests = optional_int(*body, "guest_count");
    if (!guests) return std::unexpected(guests.error());
    const std::string now = iso_utc(s.now());
    return change_table(
        s, p, ex.params.at("id"),
        [&](Db& db, const std::string& outlet) -> std::expected<void, HttpError> {
            // The sale must belong to the table's own outlet; one from another outlet of the same
            // organisation counts as not found.
            auto sale = db.one(
                "SELECT status FROM transactions WHERE id = ? AND org_id = ? AND outlet_id = ?",
                {*txn, p.org_id, outlet});
            if (!sale) return internal(sale.error());
            if (!*sale) return not_found("Transaksi tidak ditemukan");
            // A paid sale seats its guests; the table waits for cleaning once they leave.
            const bool paid = (*sale)->text(0) == "completed";
            // The WHERE clause tests and claims the table in one statement: it must have no order
            // or already hold this one, so repeating the request succeeds. A completed sale stores
            // a null link, leaving the table occupied but not tied to an order. A missing guest
            // count is stored as 0.
            auto r = db.run(
                "UPDATE fnb_tables SET status = 'occupied', current_transaction_id = ?, "
                "occupied_at = ?, occupied_by = ?, guest_count = ?, updated_at = ? WHERE id = ? "
                "AND "
                "(current_transaction_id IS NULL OR current_transaction_id = ?)",
                {paid ? SqlValue() : SqlValue(*txn), now, p.user_id, guests->value_or(0), now,
                 ex.params.at("id"), *txn});
            if (!r) return internal(r.error());
            // The table was already found by change_table, so zero updated rows means that another
            // order holds it.
            if (*r == 0) return conflict("Meja sedang dipakai pesanan lain");
            return {};
        });
}

}  // namespace

void register_table_routes(Api& api) {
    api.authed({
        {http::verb::get, "/tables", list},
        {http::verb::put, "/tables/:id/status", set_status},
        {http::verb::post, "/tables/:id/assign", assign},
    });
}

}  // namespace quilby::server
