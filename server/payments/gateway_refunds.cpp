// Refunds of paid gateway charges, which only the owner makes. The simulated gateway accepts a
// refund at once; the charge stays PAID and its refunds are kept beside it, and together they
// never come to more than the charge. A QRIS charge is refunded whole or not at all.
#include <fmt/format.h>

#include <array>
#include <cmath>

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"
#include "payments/gateway.hpp"
#include "payments/routes.hpp"

namespace quilby::server {
namespace {

// The same five codes are spelled out in the message of parse_refund, so a new code has to go into
// both the array and that text.
constexpr std::array<std::string_view, 5> REASONS{"REQUESTED_BY_CUSTOMER", "DUPLICATE",
                                                  "CANCELLATION", "FRAUDULENT", "OTHERS"};
constexpr size_t MAX_NOTE_LENGTH = 500;

struct RefundRequest {
    std::string reason;
    std::optional<std::string> note;
    std::optional<int64_t> amount;  // none: the whole charge
};

// Looks at the body alone and stops at the first field that fails: reason, then note, then amount.
// Whether the amount fits the charge is decided later, in create_refund.
std::expected<RefundRequest, HttpError> parse_refund(const json& body) {
    RefundRequest r;
    r.reason = text_of(body, "reason");
    if (std::find(REASONS.begin(), REASONS.end(), r.reason) == REASONS.end())
        return unprocessable(
            "Alasan refund harus salah satu dari REQUESTED_BY_CUSTOMER, "
            "DUPLICATE, CANCELLATION, FRAUDULENT, OTHERS");
    auto note = optional_text(body, "reason_note");
    if (!note) return std::unexpected(note.error());
    if (*note && !(*note)->empty()) {
        if (text_length(**note) > MAX_NOTE_LENGTH)
            return unprocessable(fmt::format("Catatan maksimal {} karakter", MAX_NOTE_LENGTH));
        r.note = **note;
    }
    auto amount = optional_number(body, "amount");
    if (!amount) return std::unexpected(amount.error());
    if (*amount) {
        // These tests guard the cast below: 1500 passes, while 0, 1500.5 and anything above 1e12
        // are refused, so the value is whole and well inside int64_t.
        if (**amount < 1 || **amount != std::floor(**amount) || **amount > 1e12)
            return unprocessable("Jumlah refund harus bilangan bulat minimal 1");
        r.amount = static_cast<int64_t>(**amount);
    }
    return r;
}

// Reads the row by position, so it fits only a SELECT of REFUND_COLUMNS in that order; a column
// added in the middle shifts the numbers here.
json refund_json(const Row& r) {
    return {{"id", r.text(0)},
            {"payment_id", r.text(1)},
            {"amount", money_json(r.real(2))},
            {"reason", r.text(3)},
            {"reason_note", r.null(4) ? json() : json(r.text(4))},
            {"status", r.text(5)},
            {"created_by", r.text(6)},
            {"created_at", iso_utc(r.integer(7))}};
}

constexpr std::string_view REFUND_COLUMNS =
    "id, payment_id, amount, reason, reason_note, status, created_by, created_at";

// The charge of the organisation at an outlet the user sees: method, amount, status.
std::expected<Row, HttpError> load_payment(Db& db, const Principal& p, const std::string& id) {
    // The organisation is part of the lookup, and a charge at an outlet the user may not see gets
    // the same answer as an unknown id, so the caller can't tell that it exists.
    auto row = db.one(
        "SELECT payment_method, amount, status, outlet_id FROM gateway_payments WHERE id = ? AND "
        "org_id = ?",
        {id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Pembayaran tidak ditemukan");
    auto ok = user_has_outlet(db, p, (*row)->text(3));
    if (!ok) return std::unexpected(ok.error());
    if (!*ok) return not_found("Pembayaran tidak ditemukan");
    return std::move(**row);
}

Outcome create_refund(Services& s, Exchange& ex, const Principal& p) {
    if (p.role_key() != "owner") return forbidden("Hanya Owner yang dapat melakukan refund");
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto req = parse_refund(*body);
    if (!req) return std::unexpected(req.error());
    const std::string& payment_id = ex.params.at("id");
    const int64_t now = s.now();
    // The status check, the sum of earlier refunds and the insert share one write. Split apart, a
    // second refund could slip in between the sum and the insert and take the refunds past the
    // charge.
    auto answer = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        // Comes before load_payment, so the status tested below is the one this step leaves
        // behind.
        if (auto e = expire_due_charges(db, p.org_id, now); !e) return internal(e.error());
        auto payment = load_payment(db, p, payment_id);
        if (!payment) return std::unexpected(payment.error());
        // A refund leaves this status alone, so a partly refunded charge still passes here and the
        // sum below does the limiting.
        if (payment->text(2) != "PAID")
            return conflict("Hanya pembayaran PAID yang dapat direfund (status " +
                            payment->text(2) + ")");
        const double full = payment->real(1);
        // For QRIS either no amount or exactly the full one goes through: on a charge of 50000,
        // 50000 is accepted and 20000 refused.
        if (payment->text(0) == "QRIS" && req->amount && static_cast<double>(*req->amount) != full)
            return unprocessable("QRIS hanya mendukung full refund");
        auto refunded =
            db.one("SELECT COALESCE(SUM(amount), 0) FROM gateway_refunds WHERE payment_id = ?",
                   {payment_id});
        if (!refunded || !*refunded)
            return internal(refunded ? "refunds not readable" : refunded.error());
        const double remaining = full - (*refunded)->real(0);
        // No amount means the full charge, not what is left. With 30000 of 100000 already
        // refunded, remaining is 70000: an omitted amount asks for 100000 and is refused, while
        // 70000 passes and brings the remainder to 0.
        const double amount = req->amount ? static_cast<double>(*req->amount) : full;
        if (amount > remaining)
            return unprocessable(
                fmt::format("Jumlah refund melebihi sisa yang dapat direfund ({:.0f})", remaining));
        const std::string id = random_uuid();
        auto r = db.run(
            "INSERT INTO gateway_refunds (id, org_id, payment_id, amount, reason, reason_note, "
            "status, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, 'SUCCEEDED', ?, ?)",
            {id, p.org_id, payment_id, amount, req->reason, req->note, p.user_id, now});
        if (!r) return internal(r.error());
        auto row = db.one(
            fmt::format("SELECT {} FROM gateway_refunds WHERE id = ?", REFUND_COLUMNS), {id});
        if (!row || !*row) return internal(row ? "refund not readable" : row.error());
        json out = refund_json(**row);
        // remaining was worked out before the insert, so this refund still has to come off.
        out["remaining"] = money_json(remaining - amount);
        return out;
    });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer, 201);
}

Outcome list_refunds(Services& s, Exchange& ex, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        // The list is not tied to the owner role as create_refund is; this check decides who may
        // read it, and load_payment then applies the outlet rule.
        if (auto ok = may_see_gateway_payments(db, p); !ok) return std::unexpected(ok.error());
        const std::string& payment_id = ex.params.at("id");
        auto payment = load_payment(db, p, payment_id);
        if (!payment) return std::unexpected(payment.error());
        // rowid settles the order of refunds that share a created_at.
        auto rows = db.all(fmt::format("SELECT {} FROM gateway_refunds WHERE payment_id = ? ORDER "
                                       "BY created_at, rowid",
                                       REFUND_COLUMNS),
                           {payment_id});
        if (!rows) return internal(rows.error());
        json list = json::array();
        for (const auto& r : *rows) list.push_back(refund_json(r));
        return Reply::of({{"refunds", std::move(list)}});
    });
}

}  // namespace

void register_gateway_refund_routes(Api& api) {
    api.authed({
        {http::verb::post, "/xendit-pos/payments/:id/refund", create_refund},
        {http::verb::get, "/xendit-pos/payments/:id/refunds", list_refunds},
    });
}

}  // namespace quilby::server
