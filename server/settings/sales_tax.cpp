/*
 * Merges the stored tax settings over the defaults and turns them into the rate and mode that the
 * tax arithmetic uses. A missing row or data that is not a JSON object leaves the defaults in
 * force, and only a failed query is an error.
 */
#include "settings/sales_tax.hpp"

#include <cmath>

namespace quilby::server {

namespace {
const json DEFAULT_TAX = {{"tax_type", "pb1"}, {"ppn_rate", 0.1}, {"include_tax", false}};
}  // namespace

double SalesTax::tax_on(double subtotal) const {
    // At a rate of 0.1, inclusive 11000 holds 11000 * 0.1 / 1.1 = 1000 of tax, while exclusive
    // 10000 gets 1000 added.
    return std::round(inclusive ? subtotal * rate / (1 + rate) : subtotal * rate);
}

double SalesTax::total_of(double subtotal) const {
    return inclusive ? subtotal : subtotal + tax_on(subtotal);
}

std::expected<SalesTax, HttpError> read_sales_tax(Db& db, const std::string& org_id,
                                                  const std::optional<std::string>& outlet_id) {
    // The outlet's row sorts first because `outlet_id IS NULL` is 0 for it. With no outlet given
    // the equality is NULL, so only the organisation's row can match.
    auto row = db.one(
        "SELECT data FROM records WHERE kind = 'tax_settings' AND org_id = ? "
        "AND (outlet_id = ? OR outlet_id IS NULL) ORDER BY outlet_id IS NULL LIMIT 1",
        {org_id, outlet_id});
    if (!row) return internal(row.error());
    SalesTax tax{DEFAULT_TAX};
    if (*row) {
        const json stored = json::parse((*row)->text(0), nullptr, false);
        if (stored.is_object()) tax.settings.update(stored);
    }
    // Read as the page reads the same settings: a rate that is not a number is 10 %, and only
    // true makes prices inclusive.
    const json& rate = tax.settings["ppn_rate"];
    tax.rate = rate.is_number() ? rate.get<double>() : 0.1;
    tax.inclusive = tax.settings["include_tax"] == true;
    return tax;
}

}  // namespace quilby::server
