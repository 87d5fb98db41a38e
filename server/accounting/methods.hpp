#pragma once
// Where a payment's money lands in the books, by payment-method id, and which accounts count
// as cash (the cash and bank figures, the cash flow).
#include <string>
#include <string_view>
#include <vector>

namespace quilby::server {

// "cash" 1101; "bank_transfer", "transfer" 1102; "credit" 1300; the delivery platforms 1104;
// every other method (static and gateway QRIS, card terminals, e-wallets, virtual accounts)
// waits in 1103 until it is paid out to the bank.
std::string_view account_for_method(std::string_view method);

// 1101, 1102, 1103; receivables from the platforms are not cash yet.
const std::vector<std::string>& cash_account_codes();

// How the payment-method split names a method; any other id as it stands.
std::string method_label(std::string_view method);

}  // namespace quilby::server
