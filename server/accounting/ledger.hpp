#pragma once
// Sums over the books. Reports count posted and reversed entries (a reversed one stands beside
// its counter-entry), never drafts.
#include <string>
#include <string_view>
#include <vector>

#include "accounting/book_scope.hpp"

namespace quilby::server {

struct Movement {
    std::string key;  // the group's value: a day, a month, an outlet ("" when ungrouped)
    std::string code, name, type;
    double debit = 0, credit = 0;
};

inline constexpr std::string_view BY_NOTHING = "''";
inline constexpr std::string_view BY_DAY = "j.entry_date";
inline constexpr std::string_view BY_MONTH = "substr(j.entry_date, 1, 7)";
inline constexpr std::string_view BY_OUTLET = "COALESCE(j.outlet_id, '')";

// Debit and credit per account (and group) over the scope's places and days.
std::expected<std::vector<Movement>, HttpError> movements(
    Db& db, const std::string& org_id, const BookScope& scope,
    const std::function<DayRange(const Place&)>& days, std::string_view group = BY_NOTHING);

// A side's balance: debit minus credit for debit accounts, the other way round for credit ones.
inline double balance_of(const Movement& m, bool debit_normal) {
    return debit_normal ? m.debit - m.credit : m.credit - m.debit;
}

// Income (4xxx) and the expenses the dashboard counts (5xxx and 6xxx), by code.
inline bool is_revenue(const std::string& code) { return code.starts_with('4'); }
inline bool is_expense(const std::string& code) {
    return code.starts_with('5') || code.starts_with('6');
}

}  // namespace quilby::server
