// The transaction reads of the checkout and the orders page, and the completion of a kitchen
// order the checkout calls.
#include <fmt/format.h>

#include "accounting/sale_postings.hpp"
#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/paging.hpp"
#include "api/scope.hpp"
#include "cashier/cashier_tables.hpp"
#include "cashier/kitchen_orders.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "sales/routes.hpp"
#include "sales/sale_access.hpp"
#include "sales/sale_days.hpp"

namespace quilby::server {
namespace {

// The pointer from snapshot_table is dereferenced without a check, so the name has to be one that
// snapshot_table knows.
const SyncTable& txn_table() { return *snapshot_table("transactions"); }

// Builds one sale as a single JSON object: the stored row first, then its items and payments as
// arrays, then the names and the complimentary mark. Everything is read inside one store read, and
// the first failing query ends the reply with an internal error.
Outcome read_transaction(Services& s, Exchange& ex, const Principal& p) {
    const std::string id = ex.params.at("id");
    return s.store.read([&](Db& db) -> Outcome {
        // The access check comes first: load_sale_for is given the principal, and its refusal is
        // returned before the row, items or payments are read. The lookup also sets the message
        // for a missing sale.
        auto sale = load_sale_for(db, p, id, SaleLookup{.missing = "Data tidak ditemukan"});
        if (!sale) return std::unexpected(sale.error());
        auto row = read_row(db, txn_table(), id);
        if (!row) return internal(row.error());
        if (!*row) return not_found();
        json txn = **row;
        for (const auto& [key, table] :
             {std::pair{"items", "transaction_items"}, std::pair{"payments", "payments"}}) {
            const SyncTable& t = *snapshot_table(table);
            // Payments are sorted by time and items by their own sort_order, with rowid deciding
            // ties. The table name is turned into a std::string so that the comparison is of text
            // and not of two pointers.
            auto rows = db.all(
                select_columns(t) + " WHERE transaction_id = ? ORDER BY " +
                    (std::string(table) == "payments" ? "created_at" : "sort_order") + ", rowid",
                {id});
            if (!rows) return internal(rows.error());
            json list = json::array();
            for (const auto& r : *rows) list.push_back(row_json(t, r));
            txn[key] = std::move(list);
        }
        // An outer SELECT without FROM gives exactly one row, so the row is there even when
        // neither name is found; a missing name arrives as NULL and leaves as JSON null.
        // customer_id is tested for being a string because reading a null as text would throw.
        auto names = db.one(
            "SELECT (SELECT name FROM users WHERE id = ?), (SELECT name FROM customers WHERE id = "
            "?)",
            {txn.value("user_id", ""),
             txn["customer_id"].is_string() ? txn["customer_id"].get<std::string>() : ""});
        if (!names) return internal(names.error());
        txn["user_name"] = (*names)->null(0) ? json() : json((*names)->text(0));
        txn["customer_name"] = (*names)->null(1) ? json() : json((*names)->text(1));
        auto comp = db.one(
            "SELECT category, reason_note, approver_name FROM complimentary_marks WHERE "
            "transaction_id = ?",
            {id});
        if (!comp) return internal(comp.error());
        // The flag says whether a mark row exists. The three comp fields are set either way, as
        // null without a mark, so the reply has the same keys for each sale.
        txn["is_complimentary"] = comp->has_value();
        txn["comp_category"] = *comp ? json((*comp)->text(0)) : json();
        txn["comp_reason_note"] = *comp && !(*comp)->null(1) ? json((*comp)->text(1)) : json();
        txn["comp_approver_name"] = *comp && !(*comp)->null(2) ? json((*comp)->text(2)) : json();
        return Reply::of(txn);
    });
}

// The orders page's history and the dashboard's day figures: newest first, one page at a time,
// with the names the list shows.
Outcome list_transactions(Services& s, Exchange& ex, const Principal& p) {
    // Paging, scope and day range are settled before the store is opened, so a bad request is
    // refused without a query.
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, true});
    if (!scope) return std::unexpected(scope.error());
    // The clause and its arguments grow side by side. Placeholders are bound by position, so each
    // condition must add its arguments in the same order as its question marks; a new filter has
    // to do both in one place.
    std::string where = " WHERE t.org_id = ?";
    SqlArgs args{p.org_id};
    where += scope->sql("t.outlet_id", args);
    auto days = day_range(ex, args);
    if (!days) return std::unexpected(days.error());
    where += days->sql;
    if (auto status = ex.query_value("status"); status && !status->empty()) {
        where += " AND t.status = ?";
        args.emplace_back(*status);
    }
    // The term matches either the transaction number or the name of a customer of the same
    // organisation. The clause holds two placeholders, which is why the one pattern is added
    // twice.
    if (auto term = ex.query_value("search"); term && !term->empty()) {
        // LIKE's own wildcards in the term are matched as themselves.
        const std::string pattern = like_pattern(*term);
        where +=
            " AND (t.transaction_number LIKE ? ESCAPE '\\' OR t.customer_id IN (SELECT id "
            "FROM customers WHERE org_id = t.org_id AND name LIKE ? ESCAPE '\\'))";
        args.emplace_back(pattern);
        args.emplace_back(pattern);
    }
    const SyncTable& t = txn_table();
    return s.store.read([&](Db& db) -> Outcome {
        // Counts with the same clause and arguments as the page query, so the total covers the
        // matches on all pages. COUNT gives a row even when nothing matches, so the result can be
        // read directly.
        auto count = db.one("SELECT COUNT(*) FROM transactions t" + where, args);
        if (!count) return internal(count.error());
        // The limit and offset go into a copy, after the filter arguments. Page 3 at 20 per page
        // gives LIMIT 20 OFFSET 40. The rowid in the ORDER BY keeps sales with equal times in a
        // fixed order, so they do not move between pages.
        SqlArgs page_args = args;
        page_args.emplace_back(paging->per_page);
        page_args.emplace_back((paging->page - 1) * paging->per_page);
        std::string cols = select_columns(t);
        // select_columns answers "SELECT a, b FROM transactions"; the list reads it under "t".
        auto rows = db.all(
            cols + " t" + where + " ORDER BY t.created_at DESC, t.rowid DESC LIMIT ? OFFSET ?",
            page_args);
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows) {
            json txn = row_json(t, r);
            // Runs once per listed sale, as does the payments query below, so a page of 20 sales
            // costs 40 queries on top of the count and the page itself.
            auto names = db.one(
                "SELECT (SELECT name FROM users WHERE id = ?), (SELECT name FROM customers WHERE "
                "id = ?), (SELECT COUNT(*) FROM complimentary_marks WHERE transaction_id = ?)",
                {txn.value("user_id", ""),
                 txn["customer_id"].is_string() ? txn["customer_id"].get<std::string>() : "",
                 txn.value("id", "")});
            if (!names) return internal(names.error());
            txn["user_name"] = (*names)->null(0) ? json() : json((*names)->text(0));
            txn["customer_name"] = (*names)->null(1) ? json() : json((*names)->text(1));
            txn["is_complimentary"] = (*names)->integer(2) > 0;
            const SyncTable& pay = *snapshot_table("payments");
            auto payments =
                db.all(select_columns(pay) + " WHERE transaction_id = ? ORDER BY created_at, rowid",
                       {txn.value("id", "")});
            if (!payments) return internal(payments.error());
            json list = json::array();
            for (const auto& pr : *payments) list.push_back(row_json(pay, pr));
            txn["payments"] = std::move(list);
            data.push_back(std::move(txn));
        }
        return Reply::of(paged(std::move(data), (*count)->integer(0), *paging));
    });
}

// Completes the order, books it and answers the stored sale, all in one write. The time is taken
// once, so the completion and the booking carry the same moment.
Outcome complete(Services& s, Exchange& ex, const Principal& p) {
    const std::string id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            if (auto r = complete_order(db, feed, p, id, now, Completion{}); !r)
                return std::unexpected(r.error());
            // Booking follows the completion because book_sale is given only the sale's id and has
            // to find the completed state in the database.
            if (auto b = book_sale(db, feed, p.org_id, id, now); !b)
                return std::unexpected(b.error());
            // The row is read again so that the reply shows what the two steps stored. A failed
            // read and a missing row give the same internal error.
            auto stored = read_row(db, txn_table(), id);
            if (!stored || !*stored) return internal("order vanished");
            return **stored;
        });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

}  // namespace

// The handlers read the path segment as params "id", so the name in the route and in the handlers
// must change together.
void register_transaction_routes(Api& api) {
    api.authed({
        {http::verb::get, "/transactions", list_transactions},
        {http::verb::get, "/transactions/:id", read_transaction},
        {http::verb::post, "/transactions/:id/complete", complete},
    });
}

}  // namespace quilby::server
