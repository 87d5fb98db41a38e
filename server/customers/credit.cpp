/*
 * Works out how much credit a customer has left and turns down a credit payment that would go past
 * it. credit_state reads the limit row and the amount owed; credit_refusal and the GET route both
 * build on it, so a checkout check and the credit page judge from the same figures. Nothing is
 * written here. A database failure travels as an error, while a refusal is an ordinary value
 * holding the text to show.
 */
#include "customers/credit.hpp"

#include <fmt/format.h>

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "customers/routes.hpp"

namespace quilby::server {

Result<CreditState> credit_state(Db& db, const std::string& org_id,
                                 const std::string& customer_id) {
    // A customer without a credit row keeps the defaults: no limit and status "none".
    CreditState out;
    auto row = db.one(
        "SELECT credit_limit, credit_status FROM customer_credit WHERE customer_id = ? "
        "AND org_id = ?",
        {customer_id, org_id});
    if (!row) return fail(row.error());
    if (*row) {
        // A NULL limit stays unset, which is not the same as a limit of 0.
        if (!(*row)->null(0)) out.limit = (*row)->real(0);
        out.status = (*row)->text(1);
    }
    auto owed = db.one(
        "SELECT COALESCE((SELECT SUM(p.amount) FROM payments p JOIN transactions t ON t.id = "
        "p.transaction_id WHERE t.org_id = ?1 AND t.customer_id = ?2 AND t.status = 'completed' "
        "AND p.method = 'credit' AND p.status = 'completed'), 0) - COALESCE((SELECT "
        "SUM(amount_paid) FROM invoices WHERE org_id = ?1 AND customer_id = ?2), 0)",
        {org_id, customer_id});
    if (!owed) return fail(owed.error());
    out.outstanding = std::max(0.0, (*owed)->real(0));
    return out;
}

Result<std::optional<std::string>> credit_refusal(Db& db, const std::string& org_id,
                                                  const std::string& customer_id, double amount) {
    auto state = credit_state(db, org_id, customer_id);
    if (!state) return fail(state.error());
    if (!state->limit || state->status != "active")
        return std::optional<std::string>("Pelanggan belum memiliki limit kredit");
    // With a limit of 500000 and 480000 owed, 20000 remains: a payment of 20000 passes and 20001
    // is refused. The 0.01 absorbs rounding in the doubles. If more is owed than the limit,
    // remaining is negative and the message shows 0.
    const double remaining = *state->limit - state->outstanding;
    if (amount > remaining + 0.01)
        return std::optional<std::string>(
            fmt::format("Melebihi sisa limit kredit ({:.0f})", std::max(0.0, remaining)));
    return std::optional<std::string>{};
}

namespace {

Outcome read_credit(Services& s, Exchange& ex, const Principal& p) {
    const std::string id = ex.params.at("id");
    return s.store.read([&](Db& db) -> Outcome {
        auto c = db.one("SELECT 1 FROM customers WHERE id = ? AND org_id = ?", {id, p.org_id});
        if (!c) return internal(c.error());
        if (!*c) return not_found("Pelanggan tidak ditemukan");
        auto state = credit_state(db, p.org_id, id);
        if (!state) return internal(state.error());
        // Without a limit both credit_limit and available_credit are JSON null, so a reader can
        // tell "no credit" from "none left".
        const json limit = state->limit ? money_json(*state->limit) : json();
        return Reply::of(
            {{"customer_id", id},
             {"credit_limit", limit},
             {"outstanding_balance", money_json(state->outstanding)},
             {"available_credit",
              state->limit ? money_json(std::max(0.0, *state->limit - state->outstanding))
                           : json()},
             {"credit_status", state->status}});
    });
}

}  // namespace

void register_credit_routes(Api& api) {
    api.authed({
        {http::verb::get, "/customers/:id/credit", read_credit},
    });
}

}  // namespace quilby::server
