// The chart of accounts as the journal forms and the ledger read it, and the general ledger of
// one account with its running balance.
#include "accounting/chart.hpp"
#include "accounting/days.hpp"
#include "accounting/ledger.hpp"
#include "accounting/routes.hpp"
#include "accounting/sale_postings.hpp"
#include "api/cashier_common.hpp"
#include "core/time_text.hpp"

namespace quilby::server {
namespace {

const SyncTable& chart_table() { return *snapshot_table("chart_of_accounts"); }

// An organisation made before the books existed gets its chart on the first read.
std::expected<void, HttpError> ensure_chart(Services& s, const std::string& org_id) {
    // Counts system accounts only, so accounts an organisation added itself don't hide a gap in
    // the standard chart.
    auto count = s.store.read([&](Db& db) {
        return db.one("SELECT COUNT(*) FROM chart_of_accounts WHERE org_id = ? AND is_system = 1",
                      {org_id});
    });
    if (!count) return internal(count.error());
    // Having fewer than system_chart() lists, not just none, leads to seeding. COUNT(*) gives a
    // row even for an empty table, so the row is used without a test.
    if ((*count)->integer(0) >= static_cast<int64_t>(system_chart().size())) return {};
    const std::string now = iso_utc(s.now());
    // The feed is handed to seed_chart along with the write, so both belong to the same call.
    return write_with_feed(s, org_id,
                           [&](Db& db, ChangeFeed& feed) -> std::expected<void, HttpError> {
                               if (auto r = seed_chart(db, org_id, now, &feed); !r)
                                   return internal(r.error());
                               return {};
                           });
}

// The scope serves as a gate here and its value is dropped: the chart belongs to the whole
// organisation, so accounts are not narrowed by outlet.
Outcome list_accounts(Services& s, Exchange& ex, const Principal& p) {
    if (auto scope = book_scope(s, ex, p, {"journals", "generalLedger", "chartOfAccounts"}); !scope)
        return std::unexpected(scope.error());
    // Follows the permission check because it may write, and comes before the read below so that a
    // newly seeded chart is in the answer.
    if (auto r = ensure_chart(s, p.org_id); !r) return std::unexpected(r.error());
    return s.store.read([&](Db& db) -> Outcome {
        auto rows =
            db.all(select_columns(chart_table()) + " WHERE org_id = ? ORDER BY code", {p.org_id});
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows) data.push_back(row_json(chart_table(), r));
        return Reply::of({{"data", std::move(data)}});
    });
}

// The opening balance is summed from the days before start_date, then each line in the period
// moves it on, so the last row's balance is also the closing one. Both dates are optional, and the
// figures cover the places in the caller's scope.
Outcome general_ledger(Services& s, Exchange& ex, const Principal& p) {
    // The statements open the same ledger in their account drawer.
    auto scope =
        book_scope(s, ex, p, {"generalLedger", "incomeStatement", "balanceSheet", "trialBalance"});
    if (!scope) return std::unexpected(scope.error());
    const std::string code = trim(ex.query_value("account_code").value_or(""));
    if (code.empty()) return unprocessable("account_code wajib diisi");
    auto from = query_day(ex, "start_date"), to = query_day(ex, "end_date");
    if (!from) return std::unexpected(from.error());
    if (!to) return std::unexpected(to.error());
    // Done before the read opens, so whatever it posts is already in the figures below.
    if (auto b = backfill_sales(s, p.org_id, scope->outlets()); !b)
        return std::unexpected(b.error());
    return s.store.read([&](Db& db) -> Outcome {
        auto account = db.one(
            "SELECT code, name, account_type, normal_balance FROM chart_of_accounts WHERE org_id "
            "= ? AND code = ?",
            {p.org_id, code});
        if (!account) return internal(account.error());
        if (!*account) return not_found("Akun tidak ditemukan");
        // A value other than "credit" is treated as debit-normal.
        const bool debit_normal = (*account)->text(3) != "credit";

        double balance = 0;
        // Without a start date there is nothing before the period and the balance opens at 0. With
        // 2024-03-01 the sum ends at 2024-02-29, so no day falls in both the opening and the rows.
        if (*from) {
            auto before = movements(db, p.org_id, *scope, [&](const Place&) {
                return DayRange{"", add_days(**from, -1)};
            });
            if (!before) return std::unexpected(before.error());
            // movements returns the other accounts too, so this one is picked out by its code.
            for (const auto& m : *before)
                if (m.code == code) balance += balance_of(m, debit_normal);
        }

        SqlArgs args;
        std::string sql = places_cte(
            *scope,
            [&](const Place&) {
                return DayRange{from->value_or(""), to->value_or("")};
            },
            args);
        // The order matters for the running balance: by day, within a day by time of creation,
        // then by number and line. The statuses are the ones movements counts; a different list
        // here would make the opening balance and the rows disagree.
        sql +=
            "SELECT j.entry_date, j.entry_number, j.id, j.source_type, COALESCE(j.description, "
            "''), "
            "COALESCE(l.description, ''), l.debit, l.credit FROM journal_entries j" +
            std::string(PLACES_JOIN) +
            " JOIN journal_entry_lines l ON l.journal_id = j.id WHERE j.org_id = ? AND "
            "l.account_code = ? AND j.status IN ('posted', 'reversed') ORDER BY j.entry_date, "
            "j.created_at, j.entry_number, l.sort_order";
        // These two follow the values from places_cte, in the order of their placeholders.
        args.emplace_back(p.org_id);
        args.emplace_back(code);
        auto rows = db.all(sql, args);
        if (!rows) return internal(rows.error());
        // Kept aside before the loop changes balance.
        const double opening = balance;
        json data = json::array();
        for (const auto& r : *rows) {
            const double debit = r.real(6), credit = r.real(7);
            // Same rule as balance_of. A debit-normal account opening at 1000 goes to 1500 after a
            // debit of 500 and to 1300 after a credit of 200; a credit-normal one would go to 500
            // and then 700.
            balance += debit_normal ? debit - credit : credit - debit;
            data.push_back({{"date", r.text(0)},
                            {"entry_number", r.text(1)},
                            {"journal_id", r.text(2)},
                            {"source_type", r.opt_text(3) ? json(r.text(3)) : json()},
                            {"description", r.text(4)},
                            {"line_description", r.text(5)},
                            {"debit", money_json(debit)},
                            {"credit", money_json(credit)},
                            {"balance", money_json(balance)}});
        }
        // With no rows in the period, the closing balance equals the opening one.
        return Reply::of({{"data", std::move(data)},
                          {"account",
                           {{"code", (*account)->text(0)},
                            {"name", (*account)->text(1)},
                            {"account_type", (*account)->text(2)},
                            {"normal_balance", (*account)->text(3)}}},
                          {"opening_balance", money_json(opening)},
                          {"closing_balance", money_json(balance)}});
    });
}

}  // namespace

// Both routes are GETs, yet a request for the chart may write first, through ensure_chart.
void register_report_routes(Api& api) {
    api.authed({
        {http::verb::get, "/accounting/coa", list_accounts},
        {http::verb::get, "/accounting/reports/general-ledger", general_ledger},
    });
}

}  // namespace quilby::server
