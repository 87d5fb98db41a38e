#pragma once
// How every request reaches a sale: the sale must be of the caller's organisation and at an
// outlet the caller works in. A sale at another outlet is as unknown as a missing one, unless
// the caller asks for the 403 (kitchen orders, where the cashier named the outlet).
#include <string>

#include "api/principal.hpp"
#include "http/exchange.hpp"
#include "store/db.hpp"

namespace quilby::server {

// The figures the corrections and payments decide on.
struct Sale {
    std::string id;
    std::string outlet_id;
    std::string status;
    double subtotal = 0;
    double tax_amount = 0;
    double total = 0;
    int64_t completed_payments = 0;  // payments with status 'completed'
    int64_t money_payments = 0;      // of those, the ones above 0
    double paid = 0;                 // their sum
    bool complimentary = false;
};

struct SaleLookup {
    std::string missing = "Transaksi tidak ditemukan";
    bool other_outlet_forbidden = false;
};

std::expected<Sale, HttpError> load_sale_for(Db& db, const Principal& p, const std::string& id,
                                             const SaleLookup& how = {});

}  // namespace quilby::server
