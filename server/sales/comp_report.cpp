// The report of the sales marked complimentary over a span of days: totals, one row per
// outlet and day, the figures per category and the newest 500 sales with who served them, in
// which shift, who approved and why. Days are each sale's outlet's; `to` is a whole day.
#include <fmt/format.h>

#include <map>

#include "api/api.hpp"
#include "api/menu_rules.hpp"
#include "api/scope.hpp"
#include "core/time_text.hpp"
#include "sales/complimentary.hpp"
#include "sales/routes.hpp"
#include "sales/sale_days.hpp"

namespace quilby::server {
namespace {

// Caps only the list of sales; the summary and the rows per day cover the whole span.
constexpr int64_t LISTED = 500;
constexpr int64_t DEFAULT_DAYS = 30;
constexpr int64_t DAY_MS = 24 * 60 * 60 * 1000;

// A sale's cost: each line's cost as sold, else its variant's cost now.
constexpr std::string_view SALE_COGS =
    "(SELECT COALESCE(SUM(COALESCE(i.cost, v.cost, 0) * i.quantity), 0) FROM transaction_items "
    "i LEFT JOIN product_variants v ON v.id = i.variant_id WHERE i.transaction_id = t.id)";

// The cashier's shift the sale was rung up in.
constexpr std::string_view SALE_SHIFT =
    "(SELECT sh.id FROM shifts sh WHERE sh.org_id = t.org_id AND sh.outlet_id = t.outlet_id AND "
    "sh.user_id = t.user_id AND sh.started_at <= t.created_at AND (sh.ended_at IS NULL OR "
    "sh.ended_at >= t.created_at) ORDER BY sh.started_at DESC LIMIT 1)";

// Writes a whole figure without a fraction: 15000.0 goes out as 15000, while 1250.5 stays as it
// is.
json number(double v) {
    const double whole = static_cast<double>(static_cast<int64_t>(v));
    return whole == v ? json(static_cast<int64_t>(v)) : json(v);
}

// Three queries share one filter. `where` holds its text and `args` its values, and each step that
// adds a placeholder also adds the value, so the two must grow in the same order. The figures per
// category come first, then the days, then the list.
Outcome report(Services& s, Exchange& ex, const Principal& p) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, true});
    if (!scope) return std::unexpected(scope.error());
    // Starts at FROM so that each query can put its own SELECT list in front. The aliases c and t
    // are fixed, since SALE_COGS, SALE_SHIFT and the outlet filter refer to t.
    std::string where =
        " FROM complimentary_marks c JOIN transactions t ON t.id = c.transaction_id WHERE "
        "c.org_id = ? AND t.org_id = ? AND t.status <> 'voided'";
    SqlArgs args{p.org_id, p.org_id};
    where += scope->sql("t.outlet_id", args);
    auto days = day_range(ex, args);
    if (!days) return std::unexpected(days.error());
    where += days->sql;
    // Without a span: the 30 days up to today, in Western Indonesian time.
    std::string from = days->from.value_or(""), to = days->to.value_or("");
    // With only one bound given this is skipped, and the other one goes out as empty text in the
    // answer.
    if (!days->from && !days->to) {
        to = business_date(s.now());
        // Both ends count, so 30 days means going back 29: a span ending on the 30th of a month
        // starts on the 1st.
        from = business_date(s.now() - (DEFAULT_DAYS - 1) * DAY_MS);
        where += fmt::format(" AND {} >= ? AND {} <= ?", SALE_DAY, SALE_DAY);
        args.emplace_back(from);
        args.emplace_back(to);
    }
    const std::string day = std::string(SALE_DAY);

    return s.store.read([&](Db& db) -> Outcome {
        auto allowed = screen_allowed(db, p, "compReport");
        if (!allowed) return std::unexpected(allowed.error());
        if (!*allowed) return forbidden("Anda tidak memiliki akses ke laporan complimentary");

        auto settings = comp_settings(db, p.org_id);
        if (!settings) return std::unexpected(settings.error());
        // A mark keeps only the category's id, so its label is looked up in the present settings.
        // An entry without a text label goes by its id, and so does an id the settings no longer
        // hold.
        std::map<std::string, std::string> labels;
        for (const auto& c : (*settings)["categories"])
            if (c.is_object() && c.value("id", json()).is_string())
                labels[c["id"].get<std::string>()] = c.value("label", json()).is_string()
                                                         ? c["label"].get<std::string>()
                                                         : c["id"].get<std::string>();
        const auto label = [&](const std::string& id) {
            const auto it = labels.find(id);
            return it == labels.end() ? id : it->second;
        };

        // Without a matching sale the queries return no groups, and these zeros and empty objects
        // are what goes out.
        json summary = {{"count", 0},
                        {"total_subtotal", 0},
                        {"total_cogs", 0},
                        {"by_category", json::object()},
                        {"by_category_count", json::object()}};
        // Sums the subtotal kept with the mark, because marking sets the sale's own total to 0.
        auto categories =
            db.all("SELECT c.category, COUNT(*), COALESCE(SUM(c.subtotal), 0), COALESCE(SUM(" +
                       std::string(SALE_COGS) + "), 0)" + where + " GROUP BY c.category",
                   args);
        if (!categories) return internal(categories.error());
        int64_t count = 0;
        double subtotal = 0, cogs = 0;
        // Two ids may share a label: their figures add up under it.
        std::map<std::string, std::pair<int64_t, double>> per_label;
        // Each row is one category id. If "family" and "vip" shared a label, their 2 and 3 sales
        // would show as 5 under it. The overall totals are added from the same rows, so they agree
        // with the parts.
        for (const auto& r : *categories) {
            auto& [n, sum] = per_label[label(r.text(0))];
            n += r.integer(1);
            sum += r.real(2);
            count += r.integer(1);
            subtotal += r.real(2);
            cogs += r.real(3);
        }
        for (const auto& [name, figures] : per_label) {
            summary["by_category"][name] = number(figures.second);
            summary["by_category_count"][name] = figures.first;
        }
        summary["count"] = count;
        summary["total_subtotal"] = number(subtotal);
        summary["total_cogs"] = number(cogs);

        // ORDER BY 3 means the third selected column, the outlet's name; a column inserted before
        // it would change the sorting within a day as well as the positions read below.
        auto day_rows = db.all("SELECT " + day +
                                   " AS day, t.outlet_id, (SELECT name FROM outlets WHERE id = "
                                   "t.outlet_id), COUNT(*), COALESCE(SUM(c.subtotal), 0)" +
                                   where + " GROUP BY day, t.outlet_id ORDER BY day DESC, 3",
                               args);
        if (!day_rows) return internal(day_rows.error());
        json by_day = json::array();
        for (const auto& r : *day_rows)
            by_day.push_back({{"date", r.text(0)},
                              {"outlet_id", r.text(1)},
                              {"outlet_name", r.null(2) ? json() : json(r.text(2))},
                              {"count", r.integer(3)},
                              {"total_subtotal", number(r.real(4))}});

        // A copy, because the extra value belongs only to the LIMIT placeholder that ends the next
        // query.
        SqlArgs list_args = args;
        list_args.emplace_back(LISTED);
        // The shift join has to stand before WHERE, so this query writes its own FROM and takes
        // `where` only from its first " WHERE" on. The part cut off holds no placeholder, so the
        // values still line up. The LEFT JOIN keeps a sale that falls in no shift, with its shift
        // fields null.
        auto rows = db.all(
            "SELECT t.id, t.transaction_number, COALESCE(t.completed_at, t.created_at), "
            "(SELECT name FROM outlets WHERE id = t.outlet_id), (SELECT name FROM users WHERE id "
            "= t.user_id), sh.id, sh.started_at, c.approver_name, c.marked_at, c.category, "
            "c.reason_note, c.subtotal, " +
                std::string(SALE_COGS) + ", t.outlet_id FROM complimentary_marks c JOIN " +
                "transactions t ON t.id = c.transaction_id LEFT JOIN shifts sh ON sh.id = " +
                std::string(SALE_SHIFT) + where.substr(where.find(" WHERE")) +
                " ORDER BY COALESCE(t.completed_at, t.created_at) DESC, t.rowid DESC LIMIT ?",
            list_args);
        if (!rows) return internal(rows.error());
        json listed = json::array();
        for (const auto& r : *rows) {
            const auto text_or_null = [&](size_t i) {
                return r.null(i) ? json() : json(r.text(i));
            };
            // Positions follow the SELECT above, where the outlet's id comes last as number 13.
            // The category goes out as label and as id, since two ids may share a label.
            listed.push_back({{"transaction_id", r.text(0)},
                              {"transaction_number", r.text(1)},
                              {"completed_at", r.text(2)},
                              {"outlet_id", r.text(13)},
                              {"outlet_name", text_or_null(3)},
                              {"cashier_name", text_or_null(4)},
                              {"shift_id", text_or_null(5)},
                              {"shift_started_at", text_or_null(6)},
                              {"approver_name", text_or_null(7)},
                              {"comp_marked_at", iso_utc(r.integer(8))},
                              {"category", label(r.text(9))},
                              {"category_id", r.text(9)},
                              {"reason_note", text_or_null(10)},
                              {"subtotal", number(r.real(11))},
                              {"total_cogs", number(r.real(12))}});
        }
        return Reply::of({{"from", from},
                          {"to", to},
                          {"summary", std::move(summary)},
                          {"by_day", std::move(by_day)},
                          {"transactions", std::move(listed)}});
    });
}

}  // namespace

void register_comp_report_routes(Api& api) {
    api.authed({
        {http::verb::get, "/transactions/complimentary/report", report},
    });
}

}  // namespace quilby::server
