#pragma once
// What the simulated gateway issues for a charge, derived from the charge itself so the same
// charge always reads the same: a dynamic QRIS text, an e-wallet checkout link or a
// virtual-account number; and the charge's fee and lifetime.
#include <cstdint>
#include <string>

namespace quilby::server {

struct GatewayIssue {
    std::string qr_string;       // QRIS
    std::string checkout_url;    // e-wallets
    std::string account_number;  // virtual accounts
    std::string bank_name;
};

// `method` is a gateway name ("QRIS", "EWALLET_OVO", "VA_BCA").
GatewayIssue issue_charge(const std::string& charge_id, const std::string& method, int64_t amount,
                          const std::string& merchant_name);
// Whole rupiah, fixed when the charge is made.
double gateway_fee(const std::string& method, double amount);
int64_t charge_lifetime_ms(const std::string& method);

}  // namespace quilby::server
