#pragma once
// The chart of accounts every organisation starts with. The codes are fixed: sale postings,
// the dashboard and the statements find their accounts by them.
#include <string>
#include <string_view>
#include <vector>

#include "api/change_feed.hpp"

namespace quilby::server {

struct AccountSpec {
    std::string_view code;
    std::string_view name;
    std::string_view type;  // asset, liability, equity, revenue, cost_of_goods_sold, expense, …
    std::string_view normal_balance;
    std::string_view description;
};

namespace account {
inline constexpr std::string_view CASH = "1101";
inline constexpr std::string_view BANK = "1102";
inline constexpr std::string_view DIGITAL_CLEARING = "1103";
inline constexpr std::string_view PLATFORM_RECEIVABLE = "1104";
inline constexpr std::string_view PREPAID_EXPENSE = "1200";
inline constexpr std::string_view RECEIVABLE = "1300";
inline constexpr std::string_view ACCRUED_REVENUE = "1320";
inline constexpr std::string_view INVENTORY = "1400";
inline constexpr std::string_view ACCUMULATED_DEPRECIATION = "1590";
inline constexpr std::string_view PAYABLE = "2100";
inline constexpr std::string_view INCOME_TAX_21 = "2130";
inline constexpr std::string_view SALES_TAX = "2140";
inline constexpr std::string_view ACCRUED_EXPENSE = "2150";
inline constexpr std::string_view UNEARNED_REVENUE = "2200";
inline constexpr std::string_view SALES = "4100";
inline constexpr std::string_view COST_OF_GOODS = "5100";
inline constexpr std::string_view INVENTORY_VARIANCE = "5200";
inline constexpr std::string_view DEPRECIATION = "6500";
}  // namespace account

const std::vector<AccountSpec>& system_chart();

// Adds the system accounts the organisation lacks (by code) and answers how many; with a feed
// the new rows reach the devices. Inside the caller's transaction.
Result<int> seed_chart(Db& db, const std::string& org_id, const std::string& now_iso,
                       ChangeFeed* feed = nullptr);

}  // namespace quilby::server
