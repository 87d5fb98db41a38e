// The accounting dashboard: this month's profit and today's balances, and the chart series
// beside them. A day or a month is taken in the zone of the outlet it happened in.
#include <algorithm>
#include <array>
#include <functional>
#include <map>

#include "accounting/chart.hpp"
#include "accounting/days.hpp"
#include "accounting/ledger.hpp"
#include "accounting/methods.hpp"
#include "accounting/routes.hpp"
#include "accounting/sale_postings.hpp"
#include "api/cashier_common.hpp"
#include "core/time_text.hpp"

namespace quilby::server {
namespace {

constexpr std::string_view SCREEN = "accountingDashboard";
// Slices take these by position and start over after the eighth, so a ninth category has the first
// colour again.
constexpr std::array<std::string_view, 8> PALETTE{"#1A6FE8", "#10B981", "#F59E0B", "#EF4444",
                                                  "#8B5CF6", "#06B6D4", "#F97316", "#64748B"};

// The summary's bank figure and the cash flow chart both rely on this test, so a code added to
// cash_account_codes changes both.
bool is_cash(const std::string& code) {
    const auto& codes = cash_account_codes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// What every read here starts with: the rule, the scope, and the sale journals brought up to
// date, so that no completed sale is missing from a figure.
std::expected<BookScope, HttpError> prepared(Services& s, const Exchange& ex, const Principal& p) {
    auto scope = book_scope(s, ex, p, {SCREEN});
    if (!scope) return scope;
    // Needs the scope first, because only the outlets the request covers are brought up to date.
    // If it fails, the request fails too, so that no figures are shown without those sales.
    if (auto b = backfill_sales(s, p.org_id, scope->outlets()); !b)
        return std::unexpected(b.error());
    return scope;
}

// Places can be on different dates at the same moment: at 16:00 UTC it is 23:00 in Jakarta but
// already 01:00 the next day in Jayapura. Ranges that end today are therefore worked out per
// place.
std::string today_at(const Services& s, const Place& place) {
    return business_date(s.now(), place.timezone);
}

// Net profit is revenue less expenses; cogs is a separate sum, used for gross profit and the
// margin, and is not subtracted from net profit again.
struct Profit {
    double revenue = 0, expenses = 0, cogs = 0;
};

// Revenue grows on the credit side and costs on the debit side, so an entry on the opposite side
// lowers the sum: credits of 100000 and debits of 20000 on a revenue account give 80000. The three
// tests are independent, so one movement can count in both expenses and cogs. An empty list gives
// zeros, which the charts need for labels without entries.
Profit profit_of(const std::vector<Movement>& list) {
    Profit out;
    for (const auto& m : list) {
        if (is_revenue(m.code)) out.revenue += m.credit - m.debit;
        if (is_expense(m.code)) out.expenses += m.debit - m.credit;
        if (m.code.starts_with('5')) out.cogs += m.debit - m.credit;
    }
    return out;
}

// A chart's range: the query's dates, else this month so far.
std::expected<DayRange, HttpError> range_of(const Services& s, const Exchange& ex,
                                            const BookScope& scope) {
    auto from = query_day(ex, "start_date"), to = query_day(ex, "end_date");
    if (!from) return std::unexpected(from.error());
    if (!to) return std::unexpected(to.error());
    const std::string today = business_date(s.now(), scope.zone);
    // Each end falls back on its own: with only end_date given, the start is still the first day
    // of the current month. Today is taken in the scope's zone, and the resulting range is the
    // same for each place.
    return DayRange{from->value_or(month_start(today)), to->value_or(today)};
}

Outcome summary(Services& s, Exchange& ex, const Principal& p) {
    auto scope = prepared(s, ex, p);
    if (!scope) return std::unexpected(scope.error());
    return s.store.read([&](Db& db) -> Outcome {
        // Profit needs the movements of the current month only, while balances need those since
        // the first entry, hence two sets of sums over different ranges.
        auto month = movements(db, p.org_id, *scope, [&](const Place& pl) {
            const std::string today = today_at(s, pl);
            return DayRange{month_start(today), today};
        });
        if (!month) return std::unexpected(month.error());
        auto to_date = movements(db, p.org_id, *scope, [&](const Place& pl) {
            // The open start makes these sums balances rather than changes within a period.
            return DayRange{"", today_at(s, pl)};
        });
        if (!to_date) return std::unexpected(to_date.error());
        const Profit profit = profit_of(*month);
        double cash = 0, bank = 0, receivable = 0, payable = 0, tax = 0;
        for (const auto& m : *to_date) {
            // Account 1101 alone makes up the cash figure; the other cash codes go to the bank
            // figure. The else keeps 1101 from being counted in both.
            if (m.code == account::CASH)
                cash += balance_of(m, true);
            else if (is_cash(m.code))
                bank += balance_of(m, true);
            // balance_of is given true for the asset accounts and false for the liabilities,
            // matching their debit and credit normal balances in the chart.
            if (m.code == account::RECEIVABLE) receivable += balance_of(m, true);
            if (m.code == account::PAYABLE) payable += balance_of(m, false);
            if (m.code == account::INCOME_TAX_21 || m.code == account::SALES_TAX)
                tax += balance_of(m, false);
        }
        // The reply has one period, dated in the scope's zone, though the sums end at each place's
        // own today. In the all-outlets view an outlet in another zone can thus be a day off from
        // period_end.
        const std::string today = business_date(s.now(), scope->zone);
        return Reply::of({{"period_start", month_start(today)},
                          {"period_end", today},
                          {"net_revenue", money_json(profit.revenue)},
                          {"total_expenses", money_json(profit.expenses)},
                          {"cost_of_goods", money_json(profit.cogs)},
                          {"gross_profit", money_json(profit.revenue - profit.cogs)},
                          {"net_income", money_json(profit.revenue - profit.expenses)},
                          {"cash_balance", money_json(cash)},
                          {"bank_balance", money_json(bank)},
                          {"accounts_receivable", money_json(receivable)},
                          {"accounts_payable", money_json(payable)},
                          {"tax_liability", money_json(tax)}});
    });
}

// A chart over the last months or days up to today, oldest first: `add` appends one label's
// values to the answer's series.
using AddValues = std::function<void(const std::vector<Movement>&, json&)>;

// Shared by the month and day charts. Movements are fetched once for the whole span, grouped by
// their month or day, then handed to `add` one label at a time. `add` has to push one value to
// each of its series on every call, or the series no longer line up with the labels. Its first
// push_back on a new key turns the null there into an array, and a count of at least 1 makes sure
// that this happens.
Outcome series_chart(Services& s, Exchange& ex, const Principal& p, bool monthly,
                     const AddValues& add) {
    // Checked before prepared, so a bad count is refused without a backfill.
    auto count =
        monthly ? query_count(ex, "months", 6, 1, 36) : query_count(ex, "days", 30, 1, 366);
    if (!count) return std::unexpected(count.error());
    auto scope = prepared(s, ex, p);
    if (!scope) return std::unexpected(scope.error());
    const int n = *count;
    return s.store.read([&](Db& db) -> Outcome {
        auto list = movements(
            db, p.org_id, *scope,
            [&](const Place& pl) {
                const std::string local = today_at(s, pl);
                // The current month or day is one of the n, hence 1 - n. On 2025-03-14, 6 months
                // start at 2024-10-01 and 30 days at 2025-02-13.
                return DayRange{monthly ? month_start(local, 1 - n) : add_days(local, 1 - n),
                                local};
            },
            monthly ? BY_MONTH : BY_DAY);
        if (!list) return std::unexpected(list.error());
        std::map<std::string, std::vector<Movement>> by_label;
        for (auto& m : *list) by_label[m.key].push_back(std::move(m));
        const std::string today = business_date(s.now(), scope->zone);
        json out = {{"labels", json::array()}};
        // Counts down to 0 so that the oldest label comes first: 3 months in March 2025 give
        // 2025-01, 2025-02, 2025-03.
        for (int i = n - 1; i >= 0; --i) {
            // The label is also the lookup key, so it must be spelled as the movements' key is:
            // "YYYY-MM" by month, "YYYY-MM-DD" by day. With another form the values would come out
            // as zero.
            const std::string label =
                monthly ? month_start(today, -i).substr(0, 7) : add_days(today, -i);
            out["labels"].push_back(label);
            // The lookup creates an empty list for a label without movements, so a quiet month or
            // day still gets its zero.
            add(by_label[label], out);
        }
        return Reply::of(out);
    });
}

Outcome revenue_trend(Services& s, Exchange& ex, const Principal& p) {
    return series_chart(s, ex, p, true, [](const std::vector<Movement>& sums, json& out) {
        out["values"].push_back(money_json(profit_of(sums).revenue));
    });
}

Outcome cash_flow(Services& s, Exchange& ex, const Principal& p) {
    return series_chart(s, ex, p, true, [](const std::vector<Movement>& sums, json& out) {
        double received = 0, paid = 0;
        // Debits count as received and credits as paid, without netting them per account. A
        // transfer between two cash accounts therefore raises cash_in and cash_out by the same
        // amount and leaves net unchanged.
        for (const auto& m : sums)
            if (is_cash(m.code)) {
                received += m.debit;
                paid += m.credit;
            }
        out["cash_in"].push_back(money_json(received));
        out["cash_out"].push_back(money_json(paid));
        out["net"].push_back(money_json(received - paid));
    });
}

Outcome daily_cash(Services& s, Exchange& ex, const Principal& p) {
    // Works from revenue and expense accounts, not from the cash accounts as cash_flow does, so a
    // sale booked against a receivable counts on the day of its entry.
    return series_chart(s, ex, p, false, [](const std::vector<Movement>& sums, json& out) {
        const Profit day = profit_of(sums);
        out["sales"].push_back(money_json(day.revenue));
        out["expenses"].push_back(money_json(day.expenses));
        out["net"].push_back(money_json(day.revenue - day.expenses));
    });
}

// A chart over the query's range (this month so far without one), from the sums per account
// (and per `group`).
using RangeAnswer = std::function<json(const BookScope&, std::vector<Movement>&)>;

// Fetches the sums for one fixed range and leaves the shape of the reply to `answer`. The list is
// passed as non-const, so `answer` may move movements out of it.
Outcome range_chart(Services& s, Exchange& ex, const Principal& p, std::string_view group,
                    const RangeAnswer& answer) {
    auto scope = prepared(s, ex, p);
    if (!scope) return std::unexpected(scope.error());
    auto range = range_of(s, ex, *scope);
    if (!range) return std::unexpected(range.error());
    return s.store.read([&](Db& db) -> Outcome {
        auto list = movements(
            db, p.org_id, *scope, [&](const Place&) { return *range; }, group);
        if (!list) return std::unexpected(list.error());
        return Reply::of(answer(*scope, *list));
    });
}

Outcome expense_breakdown(Services& s, Exchange& ex, const Principal& p) {
    return range_chart(s, ex, p, BY_NOTHING, [](const BookScope&, std::vector<Movement>& list) {
        std::vector<std::pair<std::string, double>> rows;
        // An account whose credits equal or exceed its debits is left out: 300 booked and 300
        // reversed within the range gives no slice.
        for (const auto& m : list)
            if (is_expense(m.code) && m.debit - m.credit > 0)
                rows.emplace_back(m.name, m.debit - m.credit);
        // The stable sort keeps accounts with equal amounts in the order movements returned them.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        json categories = json::array(), amounts = json::array(), colors = json::array();
        for (size_t i = 0; i < rows.size(); ++i) {
            categories.push_back(rows[i].first);
            amounts.push_back(money_json(rows[i].second));
            colors.push_back(PALETTE[i % PALETTE.size()]);
        }
        return json{{"categories", categories}, {"amounts", amounts}, {"colors", colors}};
    });
}

// What the period's sales were paid with: the payments of sales whose journal stands.
Outcome payment_breakdown(Services& s, Exchange& ex, const Principal& p) {
    auto scope = prepared(s, ex, p);
    if (!scope) return std::unexpected(scope.error());
    auto range = range_of(s, ex, *scope);
    if (!range) return std::unexpected(range.error());
    return s.store.read([&](Db& db) -> Outcome {
        SqlArgs args;
        // The places text opens the statement, so its arguments have to be in args before the
        // organisation and source type are appended below.
        std::string sql = places_cte(
            *scope, [&](const Place&) { return *range; }, args);
        // A sale journal's source_id is matched with the payment's transaction_id. The range
        // applies to the journal's entry date, not to the time of payment. Sums are right as long
        // as a transaction has a single posted sale journal, because the join repeats its payments
        // for each one. Methods come largest first, and by name when the sums are equal.
        sql += "SELECT pay.method, SUM(pay.amount) FROM journal_entries j" +
               std::string(PLACES_JOIN) +
               " JOIN payments pay ON pay.transaction_id = j.source_id AND pay.status = "
               "'completed' AND pay.amount > 0 WHERE j.org_id = ? AND j.source_type = ? AND "
               "j.status = 'posted' GROUP BY pay.method ORDER BY 2 DESC, 1";
        args.emplace_back(p.org_id);
        args.emplace_back(std::string(SALE_SOURCE));
        auto rows = db.all(sql, args);
        if (!rows) return internal(rows.error());
        json methods = json::array(), amounts = json::array();
        for (const auto& r : *rows) {
            methods.push_back(method_label(r.text(0)));
            amounts.push_back(money_json(r.real(1)));
        }
        return Reply::of({{"methods", methods}, {"amounts", amounts}});
    });
}

Outcome margin(Services& s, Exchange& ex, const Principal& p) {
    return range_chart(s, ex, p, BY_NOTHING, [](const BookScope&, std::vector<Movement>& list) {
        const Profit profit = profit_of(list);
        // A fraction, not a percentage: revenue 200000 with cost of goods 120000 gives 0.4.
        // Without positive revenue the answer is 0, which also avoids dividing by zero.
        const double value =
            profit.revenue > 0 ? (profit.revenue - profit.cogs) / profit.revenue : 0.0;
        return json{{"margin", value},
                    {"revenue", money_json(profit.revenue)},
                    {"cost_of_goods", money_json(profit.cogs)}};
    });
}

Outcome outlet_comparison(Services& s, Exchange& ex, const Principal& p) {
    return range_chart(s, ex, p, BY_OUTLET,
                       [](const BookScope& scope, std::vector<Movement>& list) {
                           std::map<std::string, std::vector<Movement>> by_outlet;
                           // With this grouping the key is matched against outlet ids, so the
                           // places below can pick up their own movements.
                           for (auto& m : list) by_outlet[m.key].push_back(std::move(m));
                           json out = {{"outlets", json::array()},
                                       {"revenue", json::array()},
                                       {"expenses", json::array()},
                                       {"profit", json::array()}};
                           for (const auto& place : scope.places) {
                               // Organisation-wide entries belong to no outlet, so in the
                               // all-outlets view these bars can add up to something other than
                               // the summary's totals.
                               if (place.outlet.empty()) continue;
                               // An outlet without movements gets an empty list here and appears
                               // with zeros instead of being dropped.
                               const Profit at = profit_of(by_outlet[place.outlet]);
                               out["outlets"].push_back(place.name);
                               out["revenue"].push_back(money_json(at.revenue));
                               out["expenses"].push_back(money_json(at.expenses));
                               out["profit"].push_back(money_json(at.revenue - at.expenses));
                           }
                           return out;
                       });
}

}  // namespace

// These are GET routes, but each handler goes through prepared, so a request can bring the sale
// journals up to date before it reads.
void register_dashboard_routes(Api& api) {
    api.authed({
        {http::verb::get, "/accounting/dashboard", summary},
        {http::verb::get, "/accounting/charts/revenue-trend", revenue_trend},
        {http::verb::get, "/accounting/charts/cash-flow", cash_flow},
        {http::verb::get, "/accounting/charts/daily-cash", daily_cash},
        {http::verb::get, "/accounting/charts/expense-breakdown", expense_breakdown},
        {http::verb::get, "/accounting/charts/payment-breakdown", payment_breakdown},
        {http::verb::get, "/accounting/charts/margin", margin},
        {http::verb::get, "/accounting/charts/outlet-comparison", outlet_comparison},
    });
}

}  // namespace quilby::server
