// Invoices the checkout makes from a credit sale: one per sale, due after the chosen terms.
#include <fmt/format.h>

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "customers/routes.hpp"

namespace quilby::server {
namespace {

// The spelling must match exactly; "net30" or "Net45" gives nullopt, which from_transaction
// answers as an unknown term.
std::optional<int> term_days(const std::string& terms) {
    if (terms == "Net7") return 7;
    if (terms == "Net14") return 14;
    if (terms == "Net30") return 30;
    if (terms == "Net60") return 60;
    return std::nullopt;
}

// Reads columns by position, so its order is bound to the SELECT list in INVOICE_COLUMNS. Change
// the two together.
json invoice_json(const Row& r) {
    return {{"id", r.text(0)},
            {"invoice_number", r.text(1)},
            {"transaction_id", r.text(2)},
            {"customer_id", r.text(3)},
            {"payment_terms", r.text(4)},
            {"issue_date", r.text(5)},
            {"due_date", r.text(6)},
            {"total", money_json(r.real(7))},
            {"amount_paid", money_json(r.real(8))},
            {"status", r.text(9)}};
}

// Stops after the table name; callers append a WHERE that starts with a space.
constexpr std::string_view INVOICE_COLUMNS =
    "SELECT id, invoice_number, transaction_id, customer_id, payment_terms, issue_date, "
    "due_date, total, amount_paid, status FROM invoices";

Outcome from_transaction(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto txn_id = text_field(*body, "transaction_id");
    if (!txn_id) return std::unexpected(txn_id.error());
    std::string terms = text_of(*body, "payment_terms");
    // Only missing terms fall back to Net30. Unknown ones are refused just below, before the
    // database is touched.
    if (terms.empty()) terms = "Net30";
    const auto days = term_days(terms);
    if (!days) return unprocessable("Termin pembayaran tidak dikenal");
    const int64_t now = s.now();
    // The callback returns the invoice together with its HTTP status, 200 for one that already
    // existed and 201 for a new one.
    auto answer = s.store.write([&](Db& db) -> std::expected<std::pair<json, int>, HttpError> {
        auto existing =
            db.one(std::string(INVOICE_COLUMNS) + " WHERE transaction_id = ? AND org_id = ?",
                   {*txn_id, p.org_id});
        if (!existing) return internal(existing.error());
        // Makes a repeated request harmless to the books: the invoice already stored for this sale
        // is returned and no second one is made. Terms sent with the repeat do not change it.
        if (*existing) return std::pair{invoice_json(**existing), 200};
        // The columns are read by number below: 0 is the outlet, 1 the customer, 2 the status, 7
        // the sum of completed credit payments.
        auto txn = db.one(
            "SELECT outlet_id, customer_id, status, subtotal, tax_amount, discount_amount, total, "
            "(SELECT COALESCE(SUM(amount), 0) FROM payments WHERE transaction_id = t.id AND "
            "method = 'credit' AND status = 'completed'), (SELECT COALESCE(SUM(amount), 0) FROM "
            "payments WHERE transaction_id = t.id AND method != 'credit' AND status = "
            "'completed') FROM transactions t WHERE id = ? AND org_id = ?",
            {*txn_id, p.org_id});
        if (!txn) return internal(txn.error());
        if (!*txn) return not_found("Transaksi tidak ditemukan");
        const Row& t = **txn;
        // Two layers: an error means the lookup failed, a false value means the user has no access
        // to the outlet.
        auto ok = user_has_outlet(db, p, t.text(0));
        if (!ok) return std::unexpected(ok.error());
        if (!*ok) return forbidden("Anda tidak punya akses ke outlet ini");
        if (t.text(2) != "completed") return conflict("Transaksi belum selesai");
        if (t.null(1) || t.text(1).empty()) return unprocessable("Transaksi tanpa pelanggan");
        // The sum is 0 when no completed payment used credit, so a sale paid wholly in cash gets
        // no invoice.
        if (t.real(7) <= 0) return unprocessable("Transaksi ini tidak dibayar dengan kredit");
        const std::string day = business_date(now);
        std::string compact = day;
        std::erase(compact, '-');
        // Numbering restarts per organisation and day. With two invoices already issued on
        // 2025-03-14, the next is INV-20250314-0003. Four digits is a minimum width, so the
        // 10000th would simply be longer.
        auto count = db.one("SELECT COUNT(*) FROM invoices WHERE org_id = ? AND issue_date = ?",
                            {p.org_id, day});
        if (!count) return internal(count.error());
        const std::string number = fmt::format("INV-{}-{:04d}", compact, (*count)->integer(0) + 1);
        // The cast matters: 30 × 86,400,000 is 2,592,000,000, more than a 32-bit int can hold.
        // Net7 issued on 2025-03-10 falls due on 2025-03-17.
        const std::string due = business_date(now + int64_t(*days) * 86'400'000);
        const std::string id = random_uuid();
        // Seventeen columns take sixteen bound values, because status is written as a literal.
        // Keep that in mind when adding a column.
        auto r = db.run(
            "INSERT INTO invoices (id, org_id, outlet_id, invoice_number, transaction_id, "
            "customer_id, payment_terms, issue_date, due_date, subtotal, tax_amount, "
            "discount_amount, total, amount_paid, status, created_by, created_at) VALUES (?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'unpaid', ?, ?)",
            {id, p.org_id, t.text(0), number, *txn_id, t.text(1), terms, day, due, t.real(3),
             t.real(4), t.real(5), t.real(6), t.real(8), p.user_id, iso_utc(now)});
        if (!r) return internal(r.error());
        // Copies the sale's lines, giving each a fresh random id. In SQL, joining text with NULL
        // yields NULL, so COALESCE wraps the space and variant together: "Kopi" with "Besar"
        // becomes "Kopi Besar", and without a variant stays "Kopi".
        auto items = db.run(
            "INSERT INTO invoice_items (id, invoice_id, description, quantity, unit_price, total, "
            "sort_order) SELECT lower(hex(randomblob(16))), ?, product_name || COALESCE(' ' || "
            "variant_name, ''), quantity, unit_price, total, sort_order FROM transaction_items "
            "WHERE transaction_id = ?",
            {id, *txn_id});
        if (!items) return internal(items.error());
        // Read back through the same column list, so a new invoice has the same shape as one found
        // above.
        auto stored = db.one(std::string(INVOICE_COLUMNS) + " WHERE id = ?", {id});
        if (!stored || !*stored) return internal("invoice vanished");
        return std::pair{invoice_json(**stored), 201};
    });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(answer->first, answer->second);
}

}  // namespace

void register_invoice_routes(Api& api) {
    api.authed({
        {http::verb::post, "/invoices/from-transaction", from_transaction},
    });
}

}  // namespace quilby::server
