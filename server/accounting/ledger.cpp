/*
 * Adds up debit and credit per account and group in one SQL query: places_cte sets the places and
 * days, the join keeps the entries within them, and each result row becomes a Movement.
 */
#include "accounting/ledger.hpp"

namespace quilby::server {

std::expected<std::vector<Movement>, HttpError> movements(
    Db& db, const std::string& org_id, const BookScope& scope,
    const std::function<DayRange(const Place&)>& days, std::string_view group) {
    SqlArgs args;
    std::string sql = places_cte(scope, days, args);
    // group is pasted in as SQL text, so it must be a fixed expression such as BY_DAY; values
    // travel in args.
    sql += "SELECT " + std::string(group) +
           ", l.account_code, COALESCE(a.name, MIN(l.account_name)), COALESCE(a.account_type, "
           "''), SUM(l.debit), SUM(l.credit) FROM journal_entries j" +
           std::string(PLACES_JOIN) +
           " JOIN journal_entry_lines l ON l.journal_id = j.id LEFT JOIN chart_of_accounts a ON "
           "a.org_id = j.org_id AND a.code = l.account_code WHERE j.org_id = ? AND j.status IN "
           "('posted', 'reversed') GROUP BY 1, 2 ORDER BY 1, 2";
    // Follows the values places_cte added, as its placeholder stands after theirs.
    args.emplace_back(org_id);
    auto rows = db.all(sql, args);
    if (!rows) return internal(rows.error());
    std::vector<Movement> out;
    for (const auto& r : *rows)
        out.push_back({r.text(0), r.text(1), r.text(2), r.text(3), r.real(4), r.real(5)});
    return out;
}

}  // namespace quilby::server
