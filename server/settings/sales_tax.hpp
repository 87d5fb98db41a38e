#pragma once
// The sales-tax rule: the outlet's own settings, else the organisation's, else 10 % on top.
// GET /settings/tax answers it, the page's checkout follows it, and every total the server
// works out itself (kitchen orders, online sales) is taxed by it.
#include <optional>
#include <string>

#include "http/exchange.hpp"
#include "store/db.hpp"

namespace quilby::server {

struct SalesTax {
    json settings;  // tax_type, ppn_rate, include_tax, as stored over the defaults
    double rate = 0.1;
    bool inclusive = false;

    // Whole rupiah: inclusive prices hold the tax, else it comes on top.
    double tax_on(double subtotal) const;
    double total_of(double subtotal) const;
};

std::expected<SalesTax, HttpError> read_sales_tax(Db& db, const std::string& org_id,
                                                  const std::optional<std::string>& outlet_id);

}  // namespace quilby::server
