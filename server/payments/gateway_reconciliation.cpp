// What the gateway's payments of a period came to: gross, the gateway's fees and the net that
// reaches the business, over the paid charges, by method and by day. Days are Jakarta dates of
// the charge's creation, both ends of the period included; the other statuses are counted only.
#include <fmt/format.h>

#include <map>

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/menu_rules.hpp"
#include "core/time_text.hpp"
#include "payments/gateway.hpp"
#include "payments/routes.hpp"

namespace quilby::server {
namespace {

constexpr int64_t DAY_MS = 86'400'000;
// Maps a status to its key in the summary. PAID is absent because it also fills the money fields
// and is handled on its own.
const std::map<std::string, std::string> OTHER_COUNTS{
    {"PENDING", "pending_count"}, {"EXPIRED", "expired_count"}, {"FAILED", "failed_count"}};

struct Period {
    int64_t from_ms;   // midnight of the first day in Jakarta
    int64_t until_ms;  // midnight after the last day, excluded
};

// Turns two calendar dates into a half-open range of UTC milliseconds. A missing date becomes an
// empty string and is refused like a malformed one.
std::expected<Period, HttpError> parse_period(const Exchange& ex, int64_t offset_ms) {
    const std::string from = ex.query_value("from").value_or("");
    const std::string to = ex.query_value("to").value_or("");
    if (!is_calendar_date(from) || !is_calendar_date(to))
        return bad_request("from dan to harus tanggal YYYY-MM-DD");
    // Comparing the strings is enough, because YYYY-MM-DD sorts as text in date order. Equal dates
    // pass and give a period of one day.
    if (from > to) return bad_request("from tidak boleh setelah to");
    // Subtracting the offset moves UTC midnight to Jakarta midnight. With seven hours, from
    // 2024-03-01 starts at 17:00 UTC on 29 February, and to 2024-03-01 ends exactly 24 hours
    // later.
    return Period{*parse_iso(from) - offset_ms, *parse_iso(to) + DAY_MS - offset_ms};
}

// Expects count, gross and fee in three neighbouring columns starting at first. The queries put
// one or two grouping columns before them, so callers pass 1 or 2. A gross of 100000 with fees of
// 700 gives a net of 99300.
json totals_json(const Row& r, int first) {
    const double gross = r.real(first + 1);
    const double fee = r.real(first + 2);
    return {{"count", r.integer(first)},
            {"gross", money_json(gross)},
            {"fee", money_json(fee)},
            {"net", money_json(gross - fee)}};
}

Outcome reconciliation(Services& s, Exchange& ex, const Principal& p) {
    auto allowed = s.store.read([&](Db& db) {
        return require_screen(db, p, "paymentReconciliation",
                              "Anda tidak punya akses ke rekonsiliasi pembayaran");
    });
    if (!allowed) return std::unexpected(allowed.error());
    const int64_t offset_ms = int64_t{zone_offset_minutes(DEFAULT_TIMEZONE)} * 60'000;
    auto period = parse_period(ex, offset_ms);
    if (!period) return std::unexpected(period.error());
    auto scope = outlet_scope(s, ex, p, {.require_outlet = true, .allow_all_outlets = true});
    if (!scope) return std::unexpected(scope.error());

    // A write although this is a report: due charges are expired first, or they would still be
    // counted as pending.
    auto answer = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto e = expire_due_charges(db, p.org_id, s.now()); !e) return internal(e.error());
        // The values follow the placeholders of the condition below. All three queries share both,
        // so they cover the same charges.
        SqlArgs where_args{p.org_id, period->from_ms, period->until_ms};
        const std::string where =
            " FROM gateway_payments WHERE org_id = ? AND created_at >= ? AND created_at < ?" +
            scope->sql("outlet_id", where_args);

        // Starts at zero because GROUP BY returns no row for a status without charges; the client
        // still finds every key.
        json summary = {{"gross", 0},       {"fee", 0},           {"net", 0},
                        {"paid_count", 0},  {"pending_count", 0}, {"expired_count", 0},
                        {"failed_count", 0}};
        auto statuses =
            db.all("SELECT status, COUNT(*), COALESCE(SUM(amount), 0), COALESCE(SUM(fee), 0)" +
                       where + " GROUP BY status",
                   where_args);
        if (!statuses) return internal(statuses.error());
        for (const auto& r : *statuses) {
            const std::string status = r.text(0);
            // Only paid charges bring money into the summary. For the others just the count is
            // taken, although the query sums their amounts too.
            if (status == "PAID") {
                const json t = totals_json(r, 1);
                summary["gross"] = t["gross"];
                summary["fee"] = t["fee"];
                summary["net"] = t["net"];
                summary["paid_count"] = t["count"];
            } else if (const auto it = OTHER_COUNTS.find(status); it != OTHER_COUNTS.end()) {
                // A status missing from OTHER_COUNTS is passed over and adds to no count.
                summary[it->second] = r.integer(1);
            }
        }

        // Methods under the checkout's ids: "QRIS" is "qris", "EWALLET_GOPAY" "ewallet_gopay".
        auto methods = db.all("SELECT lower(payment_method), COUNT(*), SUM(amount), SUM(fee)" +
                                  where + " AND status = 'PAID' GROUP BY 1 ORDER BY 3 DESC, 1",
                              where_args);
        if (!methods) return internal(methods.error());
        json by_method = json::array();
        for (const auto& r : *methods) {
            json m = totals_json(r, 1);
            m["payment_method"] = r.text(0);
            by_method.push_back(std::move(m));
        }

        // The offset goes in front because its placeholder stands in the SELECT list, ahead of
        // those in the condition.
        SqlArgs day_args{offset_ms};
        day_args.insert(day_args.end(), where_args.begin(), where_args.end());
        // Adding the offset before taking the date groups by Jakarta day: a charge created at
        // 18:00 UTC on 1 March falls on 2 March. A charge paid a day later still counts on the day
        // it was created. Days without paid charges have no row.
        auto days = db.all(
            "SELECT date((created_at + ?) / 1000, 'unixepoch'), lower(payment_method), COUNT(*), "
            "SUM(amount), SUM(fee)" +
                where + " AND status = 'PAID' GROUP BY 1, 2 ORDER BY 1, 2",
            day_args);
        if (!days) return internal(days.error());
        json by_day = json::array();
        for (const auto& r : *days) {
            // Starts at 2 because both the date and the method come before the figures.
            const json t = totals_json(r, 2);
            by_day.push_back({{"Date", r.text(0)},
                              {"PaymentMethod", r.text(1)},
                              {"Count", t["count"]},
                              {"GrossAmount", t["gross"]},
                              {"FeeAmount", t["fee"]},
                              {"NetAmount", t["net"]}});
        }
        // The dates go back as they were asked for, not as the shifted UTC bounds.
        return json{{"from", ex.query_value("from").value_or("")},
                    {"to", ex.query_value("to").value_or("")},
                    {"summary", std::move(summary)},
                    {"by_method", std::move(by_method)},
                    {"by_day", std::move(by_day)}};
    });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer);
}

}  // namespace

void register_gateway_reconciliation_routes(Api& api) {
    api.authed({
        {http::verb::get, "/xendit-pos/reconciliation", reconciliation},
    });
}

}  // namespace quilby::server
