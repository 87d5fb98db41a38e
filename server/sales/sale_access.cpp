/*
 * Loads a sale together with its payment figures and hands it over only if the caller may use its
 * outlet. The query limits it to the caller's organisation, and the outlet check follows because
 * the outlet is known only from the row.
 */
#include "sales/sale_access.hpp"

#include "api/scope.hpp"

namespace quilby::server {

std::expected<Sale, HttpError> load_sale_for(Db& db, const Principal& p, const std::string& id,
                                             const SaleLookup& how) {
    // Only completed payments count. With completed payments of 60000 and 0 and a pending one of
    // 5000, the counts are 2 and 1 and the sum is 60000. COALESCE makes the sum 0 when there are
    // none.
    auto row = db.one(
        "SELECT outlet_id, status, subtotal, tax_amount, total, "
        "(SELECT COUNT(*) FROM payments WHERE transaction_id = t.id AND status = 'completed'), "
        "(SELECT COUNT(*) FROM payments WHERE transaction_id = t.id AND status = 'completed' "
        "AND amount > 0), "
        "(SELECT COALESCE(SUM(amount), 0) FROM payments WHERE transaction_id = t.id AND status = "
        "'completed'), "
        "EXISTS (SELECT 1 FROM complimentary_marks WHERE transaction_id = t.id) "
        "FROM transactions t WHERE id = ? AND org_id = ?",
        {id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found(how.missing);
    const Row& r = **row;
    auto ok = user_has_outlet(db, p, r.text(0));
    if (!ok) return std::unexpected(ok.error());
    if (!*ok) {
        if (how.other_outlet_forbidden) return forbidden("Anda tidak punya akses ke outlet ini");
        return not_found(how.missing);
    }
    return Sale{.id = id,
                .outlet_id = r.text(0),
                .status = r.text(1),
                .subtotal = r.real(2),
                .tax_amount = r.real(3),
                .total = r.real(4),
                .completed_payments = r.integer(5),
                .money_payments = r.integer(6),
                .paid = r.real(7),
                .complimentary = r.integer(8) != 0};
}

}  // namespace quilby::server
