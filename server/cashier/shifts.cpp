// The cashier's shift: opened with the cash counted into the drawer, closed with the cash
// counted out. The figures come from the sales the cashier made at the outlet since the shift
// began; the drawer is expected to hold the opening cash plus the cash taken, nothing else.
#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "cashier/routes.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"

namespace quilby::server {
namespace {

// Used for selecting, writing, reading back and feeding shift rows, so all of them work from one
// table description.
const SyncTable& shift_table() { return *snapshot_table("shifts"); }

// The sales of a shift: this cashier's, at its outlet, finished from its start to its end.
constexpr std::string_view IN_SHIFT =
    " t.org_id = ?1 AND t.outlet_id = ?2 AND t.user_id = ?3 AND "
    "julianday(COALESCE(t.completed_at, t.created_at)) >= julianday(?4) AND "
    "(?5 IS NULL OR julianday(COALESCE(t.completed_at, t.created_at)) <= julianday(?5))";

// The totals of one shift. Voided sales are only counted in voids; they add nothing to the other
// figures.
struct Figures {
    int64_t transactions = 0;
    double revenue = 0, cash = 0, discounts = 0;
    int64_t voids = 0;
};

// Computes the figures from the sales on every call instead of keeping running totals. It needs
// outlet_id, user_id and started_at in the shift, and reads ended_at as the end of the window.
std::expected<Figures, HttpError> shift_figures(Db& db, const std::string& org_id,
                                                const json& shift) {
    const std::string ended = text_of(shift, "ended_at");
    // The order follows ?1 to ?5 in IN_SHIFT. An empty end becomes NULL, which leaves the window
    // open. Numbered parameters let one argument list serve a statement that contains the
    // condition twice.
    const SqlArgs args{org_id, text_of(shift, "outlet_id"), text_of(shift, "user_id"),
                       text_of(shift, "started_at"), ended.empty() ? SqlValue() : SqlValue(ended)};
    // The inner SELECT counts voided sales under its own alias t, so the outer filter on completed
    // sales does not touch it. An aggregate without GROUP BY gives one row even when no sale
    // matches, hence the reads below without a test for a row.
    auto sales = db.one(
        "SELECT COUNT(*), COALESCE(SUM(t.total), 0), COALESCE(SUM(t.discount_amount), 0), "
        "(SELECT COUNT(*) FROM transactions t WHERE t.status = 'voided' AND" +
            std::string(IN_SHIFT) + ") FROM transactions t WHERE t.status = 'completed' AND" +
            std::string(IN_SHIFT),
        args);
    if (!sales) return internal(sales.error());
    // Cash is summed apart from the sales because a join with payments repeats a sale for each
    // payment: a sale of 100 paid as 60 cash and 40 by card would count as 200 in revenue. Here it
    // adds 60.
    auto cash = db.one(
        "SELECT COALESCE(SUM(p.amount), 0) FROM payments p JOIN transactions t ON t.id = "
        "p.transaction_id WHERE p.method = 'cash' AND p.status = 'completed' AND t.status = "
        "'completed' AND" +
            std::string(IN_SHIFT),
        args);
    if (!cash) return internal(cash.error());
    // Values are placed by the order of the fields, so cash from the second query sits between
    // revenue and discounts.
    return Figures{(*sales)->integer(0), (*sales)->real(1), (*cash)->real(0), (*sales)->real(2),
                   (*sales)->integer(3)};
}

// Finds the user's open shift, the latest started if there are several. Without an outlet it looks
// across the whole organisation.
std::expected<std::optional<json>, HttpError> open_shift_of(
    Db& db, const Principal& p, const std::optional<std::string>& outlet) {
    std::string sql =
        select_columns(shift_table()) + " WHERE org_id = ? AND user_id = ? AND status = 'open'";
    SqlArgs args{p.org_id, p.user_id};
    if (outlet) {
        sql += " AND outlet_id = ?";
        args.emplace_back(*outlet);
    }
    auto row = db.one(sql + " ORDER BY started_at DESC LIMIT 1", args);
    if (!row) return internal(row.error());
    if (!*row) return std::optional<json>{};
    return std::optional<json>(row_json(shift_table(), **row));
}

// Adds live figures to a copy of the shift for the answer; nothing is written.
std::expected<json, HttpError> with_figures(Db& db, const std::string& org_id, json shift) {
    auto f = shift_figures(db, org_id, shift);
    if (!f) return std::unexpected(f.error());
    shift["total_transactions"] = f->transactions;
    shift["total_revenue"] = money_json(f->revenue);
    shift["total_discounts"] = money_json(f->discounts);
    shift["total_voids"] = f->voids;
    shift["cash_revenue"] = money_json(f->cash);
    // Only an open shift gets a computed expectation: opening cash of 200 and cash sales of 150
    // give 350. A closed one keeps the value stored when it was closed.
    if (shift.value("status", "") == "open")
        shift["expected_cash"] = money_json(shift.value("opening_cash", 0.0) + f->cash);
    return shift;
}

Outcome current(Services& s, Exchange& ex, const Principal& p) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{false, false});
    if (!scope) return std::unexpected(scope.error());
    return s.store.read([&](Db& db) -> Outcome {
        auto shift = open_shift_of(db, p, scope->outlet_id);
        if (!shift) return std::unexpected(shift.error());
        // Having no open shift is a normal answer with a null shift, not an error.
        if (!*shift) return Reply::of({{"shift", nullptr}});
        auto full = with_figures(db, p.org_id, **shift);
        if (!full) return std::unexpected(full.error());
        return Reply::of({{"shift", *full}});
    });
}

Outcome open(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto outlet = write_outlet(s, ex, p, *body);
    if (!outlet) return std::unexpected(outlet.error());
    auto opening = optional_number(*body, "opening_cash");
    if (!opening) return std::unexpected(opening.error());
    // A missing amount is refused, but 0 is accepted, as a drawer may start empty.
    if (!*opening) return unprocessable("opening_cash wajib diisi");
    if (**opening < 0) return unprocessable("Kas awal tidak boleh negatif");
    const std::string now = iso_utc(s.now());
    auto answer = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            // Searches without an outlet on purpose: an open shift at another outlet also blocks a
            // new one, so a cashier has one open shift at a time.
            auto existing = open_shift_of(db, p, std::nullopt);
            if (!existing) return std::unexpected(existing.error());
            if (*existing) return conflict("Masih ada shift yang terbuka. Tutup shift itu dulu.");
            const std::string id = random_uuid();
            const json row = {
                {"id", id},          {"outlet_id", *outlet}, {"user_id", p.user_id},
                {"started_at", now}, {"status", "open"},     {"opening_cash", **opening},
                {"created_at", now}};
            if (auto r = write_row(db, shift_table(), row, p.org_id, std::nullopt, now); !r)
                return internal(r.error());
            if (auto f = feed.row(shift_table(), id, "insert", *outlet); !f)
                return internal(f.error());
            // Read back so that the answer carries the columns as stored, including those the row
            // above leaves out.
            auto stored = read_row(db, shift_table(), id);
            if (!stored || !*stored) return internal("shift vanished");
            return with_figures(db, p.org_id, **stored);
        });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of({{"shift", *answer}}, 201);
}

// Closes the shift found for the cashier and freezes its figures in the row, where later reads can
// find them unchanged.
Outcome close(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto closing = optional_number(*body, "closing_cash");
    if (!closing) return std::unexpected(closing.error());
    if (!*closing) return unprocessable("closing_cash wajib diisi");
    if (**closing < 0) return unprocessable("Kas akhir tidak boleh negatif");
    auto scope = outlet_scope(s, ex, p, ScopeRule{false, false});
    if (!scope) return std::unexpected(scope.error());
    auto notes = optional_text(*body, "notes");
    if (!notes) return std::unexpected(notes.error());
    const std::string now = iso_utc(s.now());
    auto answer = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto shift = open_shift_of(db, p, scope->outlet_id);
            if (!shift) return std::unexpected(shift.error());
            if (!*shift) return not_found("Tidak ada shift aktif");
            json ended = **shift;
            // Set on the copy before the figures are computed, so they cover exactly the period
            // that the row will record as the shift.
            ended["ended_at"] = now;
            auto f = shift_figures(db, p.org_id, ended);
            if (!f) return std::unexpected(f.error());
            // Opening cash of 200 and cash sales of 150 make 350 expected. Counting 340 stores a
            // difference of -10, so a shortage is negative and a surplus positive.
            const double expected = ended.value("opening_cash", 0.0) + f->cash;
            const std::string id = ended.value("id", "");
            // Notes left out of the request keep what the shift already had, through COALESCE. The
            // status condition restricts the write to a shift that is still open.
            auto r = db.run(
                "UPDATE shifts SET status = 'closed', ended_at = ?, closing_cash = ?, "
                "expected_cash = ?, cash_difference = ?, total_transactions = ?, total_revenue = "
                "?, "
                "total_voids = ?, total_discounts = ?, notes = COALESCE(?, notes) WHERE id = ? AND "
                "status = 'open'",
                {now, **closing, expected, **closing - expected, f->transactions, f->revenue,
                 f->voids, f->discounts, *notes, id});
            if (!r) return internal(r.error());
            if (auto fed = feed.row(shift_table(), id, "update", ended.value("outlet_id", ""));
                !fed)
                return internal(fed.error());
            auto stored = read_row(db, shift_table(), id);
            if (!stored || !*stored) return internal("shift vanished");
            json out = **stored;
            // The UPDATE does not store cash_revenue, so the answer takes it from the figures just
            // computed.
            out["cash_revenue"] = money_json(f->cash);
            return out;
        });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of({{"shift", *answer}});
}

}  // namespace

// All three paths are fixed; the shift to show or close is found from the signed-in user, not from
// an id in the path.
void register_shift_routes(Api& api) {
    api.authed({
        {http::verb::get, "/shifts/current", current},
        {http::verb::post, "/shifts/open", open},
        {http::verb::post, "/shifts/close", close},
    });
}

}  // namespace quilby::server
