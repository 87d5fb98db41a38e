#pragma once
// A customer's credit: the limit (none means no credit), what is owed, and its status. Owed =
// credit payments of the customer's completed sales less what their invoices have been paid.
#include <optional>
#include <string>

#include "store/db.hpp"

namespace quilby::server {

struct CreditState {
    std::optional<double> limit;
    double outstanding = 0;
    std::string status = "none";
};

Result<CreditState> credit_state(Db& db, const std::string& org_id, const std::string& customer_id);
// Why a credit payment of `amount` is refused; none when the limit covers it.
Result<std::optional<std::string>> credit_refusal(Db& db, const std::string& org_id,
                                                  const std::string& customer_id, double amount);

}  // namespace quilby::server
