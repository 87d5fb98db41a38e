// The simulated payment gateway the checkout charges digital payments through: a charge per
// attempt against an open server transaction, its status and the gateway's list of payments.
// Nothing settles on its own (the test controls settle a charge); only expiry follows the clock.
#include "payments/gateway.hpp"

#include <fmt/format.h>

#include <cmath>

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/menu_rules.hpp"
#include "api/paging.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "payments/gateway_methods.hpp"
#include "payments/gateway_sim.hpp"
#include "payments/routes.hpp"

namespace quilby::server {
namespace {

// The position of each name is a contract: charge_json and listed_json read the row by index, such
// as 5 for amount, 6 for fee and 12 for created_at. A new column belongs at the end, or those
// indexes have to move with it.
constexpr std::string_view CHARGE_COLUMNS =
    "id, org_id, outlet_id, pos_transaction_id, payment_method, amount, fee, status, qr_string, "
    "checkout_url, account_number, bank_name, created_at, expires_at, paid_at, updated_at";

// Turns SQL NULL into JSON null, so a charge without, say, a checkout_url still carries the key.
json or_null(const Row& r, int i) { return r.null(i) ? json() : json(r.text(i)); }

// The charge as the checkout reads it, from a row selected with CHARGE_COLUMNS. The organisation
// (1) and the fee (6) are left out on purpose of this shape; paid_at stays null until
// settle_charge records a payment.
json charge_json(const Row& r) {
    return {{"id", r.text(0)},
            {"outlet_id", r.text(2)},
            {"pos_transaction_id", r.text(3)},
            {"payment_method", r.text(4)},
            {"amount", money_json(r.real(5))},
            {"status", r.text(7)},
            {"qr_string", or_null(r, 8)},
            {"checkout_url", or_null(r, 9)},
            {"account_number", or_null(r, 10)},
            {"bank_name", or_null(r, 11)},
            {"created_at", iso_utc(r.integer(12))},
            {"expires_at", iso_utc(r.integer(13))},
            {"paid_at", r.null(14) ? json() : json(iso_utc(r.integer(14)))}};
}

// The gateway's own list uses its capitalised keys.
json listed_json(const Row& r) {
    // The net is derived from the stored fee and not calculated anew: an amount of 100000 with a
    // fee of 700 gives 99300. ExternalID is the sale's id, not the charge's.
    return {{"ID", r.text(0)},
            {"CreatedAt", iso_utc(r.integer(12))},
            {"ExternalID", r.text(3)},
            {"PaymentMethod", r.text(4)},
            {"Status", r.text(7)},
            {"Amount", money_json(r.real(5))},
            {"AmountNetToWarung", money_json(r.real(5) - r.real(6))}};
}

// Looks the charge up by id and organisation together, so another organisation's charge gets the
// same 404 as an id that does not exist.
std::expected<Row, HttpError> load_charge(Db& db, const std::string& org_id,
                                          const std::string& id) {
    auto row = db.one(
        fmt::format("SELECT {} FROM gateway_payments WHERE id = ? AND org_id = ?", CHARGE_COLUMNS),
        {id, org_id});
    // Two layers are unwrapped in turn: the outer one is a failed query, the inner one a query
    // that found no row.
    if (!row) return internal(row.error());
    if (!*row) return not_found("Pembayaran tidak ditemukan");
    return std::move(**row);
}

// The request after parse_charge has checked it; create_charge still compares it with the account,
// the sale and the amount due.
struct ChargeRequest {
    std::string outlet_id;
    std::string txn_id;
    std::string method;
    int64_t amount = 0;
    std::string phone;
};

// Checks only what the body and the user's outlets can tell, before create_charge opens its write.
// The first failing check decides the answer.
std::expected<ChargeRequest, HttpError> parse_charge(Services& s, const Exchange& ex,
                                                     const Principal& p, const json& body) {
    ChargeRequest c;
    auto outlet = write_outlet(s, ex, p, body);
    if (!outlet) return std::unexpected(outlet.error());
    c.outlet_id = *outlet;
    c.txn_id = text_of(body, "pos_transaction_id");
    if (c.txn_id.empty()) return unprocessable("pos_transaction_id wajib diisi");
    c.method = text_of(body, "payment_method");
    if (!is_known_gateway_name(c.method))
        return unprocessable("Metode pembayaran tidak didukung: " + c.method);
    auto amount = optional_number(body, "amount");
    if (!amount) return std::unexpected(amount.error());
    // A missing amount, zero, a negative and a fraction such as 1500.5 are all refused. The
    // ceiling of 1e12 lies far below 2^53, so the cast to int64_t below is exact.
    if (!*amount || **amount <= 0 || **amount != std::floor(**amount) || **amount > 1e12)
        return unprocessable("amount harus bilangan bulat lebih dari 0");
    c.amount = static_cast<int64_t>(**amount);
    c.phone = trim(text_of(body, "customer_phone"));
    // The length is taken after trimming, so surrounding spaces do not count towards the ten
    // characters.
    if (c.method == "EWALLET_OVO" && c.phone.size() < 10)
        return unprocessable("Nomor HP wajib untuk OVO push");
    return c;
}

// Issues a charge for a pending sale or answers the live one again. The order inside the write
// matters: account, expiry, sale, amount due, live charges, and only then the insert.
Outcome create_charge(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto c = parse_charge(s, ex, p, *body);
    if (!c) return std::unexpected(c.error());
    // Read once, so that expiry, withdrawal, created_at and expires_at of one request all refer to
    // the same moment.
    const int64_t now = s.now();
    // The lambda below changes this to 200 when it answers an existing charge; a newly inserted
    // one keeps 201.
    int status = 201;
    auto answer = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto account = gateway_account_status(db, p.org_id);
        if (!account) return std::unexpected(account.error());
        if (*account != "LIVE") {
            HttpError refused{409,
                              "Pembayaran digital belum aktif. Selesaikan pendaftaran di menu "
                              "Pembayaran Digital."};
            // The status goes along with the 409, so the client can tell NOT_ONBOARDED from, for
            // example, SUSPENDED.
            refused.extra = {{"status", *account}};
            return std::unexpected(refused);
        }
        // Has to run before the live charges are read: otherwise a retry could be answered with a
        // code whose time is already up.
        if (auto e = expire_due_charges(db, p.org_id, now); !e) return internal(e.error());
        // Fetches the sale's status, its total, the sum of its completed payments and the
        // organisation's name in one row. Matching on outlet as well makes a sale of another
        // outlet a 404; COALESCE gives 0 for a sale without payments.
        auto txn = db.one(
            "SELECT t.status, t.total, (SELECT COALESCE(SUM(amount), 0) FROM payments WHERE "
            "transaction_id = t.id AND status = 'completed'), o.name FROM transactions t "
            "JOIN organizations o ON o.id = t.org_id WHERE t.id = ? AND t.org_id = ? AND "
            "t.outlet_id = ?",
            {c->txn_id, p.org_id, c->outlet_id});
        if (!txn) return internal(txn.error());
        if (!*txn) return not_found("Transaksi tidak ditemukan");
        if ((*txn)->text(0) != "pending")
            return conflict("Transaksi tidak dapat dibayar (status " + (*txn)->text(0) + ")");
        // Only completed payments reduce what is due. With a total of 50000 and 20000 paid, due is
        // 30000: a charge of 30000 passes and 30001 is refused. Smaller amounts are allowed, so a
        // sale can be paid in parts.
        const double due = std::round((*txn)->real(1) - (*txn)->real(2));
        if (static_cast<double>(c->amount) > due)
            return unprocessable(fmt::format("Nominal melebihi sisa tagihan ({:.0f})", due));

        // A retried attempt for the same sale: the live charge of the same method and amount
        // is answered again; any other live charge of the sale is withdrawn, so one sale never
        // has two codes a customer could pay.
        auto live =
            db.all(fmt::format("SELECT {} FROM gateway_payments WHERE pos_transaction_id = ? AND "
                               "org_id = ? AND status = 'PENDING'",
                               CHARGE_COLUMNS),
                   {c->txn_id, p.org_id});
        if (!live) return internal(live.error());
        for (const auto& r : *live) {
            // Comparing doubles with == works here because charge amounts are whole numbers small
            // enough to be held exactly.
            if (r.text(4) == c->method && r.real(5) == static_cast<double>(c->amount)) {
                status = 200;
                return charge_json(r);
            }
            // A withdrawn charge takes the status EXPIRED, the same as one that ran out of time,
            // so lists and counts by status do not tell the two apart.
            auto w = db.run(
                "UPDATE gateway_payments SET status = 'EXPIRED', updated_at = ? WHERE id = ?",
                {now, r.text(0)});
            if (!w) return internal(w.error());
        }

        // The id is made before the insert because issue_charge needs it.
        const std::string id = random_uuid();
        const GatewayIssue issue = issue_charge(id, c->method, c->amount, (*txn)->text(3));
        // Stores an empty string as NULL, which or_null later answers as JSON null. A field that
        // this method's issue leaves empty therefore reads as absent.
        auto opt = [](const std::string& v) { return v.empty() ? SqlValue() : SqlValue(v); };
        // The fee is fixed here and later reports use the stored value. The lifetime depends on
        // the method, and the values must keep the order of the column list, where 'PENDING' is a
        // literal without a placeholder.
        auto r = db.run(
            "INSERT INTO gateway_payments (id, org_id, outlet_id, pos_transaction_id, "
            "payment_method, amount, fee, status, qr_string, checkout_url, account_number, "
            "bank_name, customer_phone, created_by, created_at, expires_at, updated_at) VALUES "
            "(?, ?, ?, ?, ?, ?, ?, 'PENDING', ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, p.org_id, c->outlet_id, c->txn_id, c->method, c->amount,
             gateway_fee(c->method, static_cast<double>(c->amount)), opt(issue.qr_string),
             opt(issue.checkout_url), opt(issue.account_number), opt(issue.bank_name),
             opt(c->phone), p.user_id, now, now + charge_lifetime_ms(c->method), now});
        if (!r) return internal(r.error());
        // Reads the row back so that a new charge is answered from the same columns as a repeated
        // one.
        auto row = load_charge(db, p.org_id, id);
        if (!row) return std::unexpected(row.error());
        return charge_json(*row);
    });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer, status);
}

// Applied after load_charge, which knows only the organisation. The refusal repeats that
// function's 404 text, so a user cannot tell a charge of an outlet they lack from one that does
// not exist.
std::expected<void, HttpError> check_outlet(Db& db, const Principal& p, const Row& charge) {
    auto ok = user_has_outlet(db, p, charge.text(2));
    if (!ok) return std::unexpected(ok.error());
    if (!*ok) return not_found("Pembayaran tidak ditemukan");
    return {};
}

// Answers a GET but goes through store.write, because bringing the statuses up to date may change
// rows.
Outcome charge_status(Services& s, Exchange& ex, const Principal& p) {
    auto answer = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto e = expire_due_charges(db, p.org_id, s.now()); !e) return internal(e.error());
        auto row = load_charge(db, p.org_id, ex.params.at("id"));
        if (!row) return std::unexpected(row.error());
        if (auto ok = check_outlet(db, p, *row); !ok) return std::unexpected(ok.error());
        return charge_json(*row);
    });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer);
}

// The gateway's payment list, newest first, for the payment-transactions page: of the outlet
// the request names, else of every outlet the user sees.
Outcome list_charges(Services& s, Exchange& ex, const Principal& p) {
    // The page's permission comes first, so a user without it learns nothing about outlets or
    // paging values.
    auto allowed = s.store.read([&](Db& db) { return may_see_gateway_payments(db, p); });
    if (!allowed) return std::unexpected(allowed.error());
    auto scope = outlet_scope(s, ex, p, {.require_outlet = true, .allow_all_outlets = true});
    if (!scope) return std::unexpected(scope.error());
    const std::string status = ex.query_value("status").value_or("");
    auto paging = parse_paging(ex, MAX_PER_PAGE);
    if (!paging) return std::unexpected(paging.error());
    auto answer = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto e = expire_due_charges(db, p.org_id, s.now()); !e) return internal(e.error());
        // The status is bound twice for the condition (? = '' OR status = ?): an empty one
        // switches the filter off, while PAID keeps just the paid rows. An unknown status gives an
        // empty list, not an error.
        SqlArgs args{p.org_id, status, status};
        // The outlet filter is built with the same args the queries run with, so it has to come
        // last in the condition, after the organisation and status values.
        const std::string where =
            " FROM gateway_payments WHERE org_id = ? AND (? = '' OR status = ?)" +
            scope->sql("outlet_id", args);
        // Counted before the page size and offset join args, since this query has no placeholders
        // for them.
        auto total = db.one("SELECT COUNT(*)" + where, args);
        if (!total || !*total) return internal(total ? "count not readable" : total.error());
        // First the page size, then the offset, in the order of LIMIT ? OFFSET ? below. The rowid
        // in the sort settles charges created in the same millisecond, so pages neither repeat nor
        // skip them.
        args.emplace_back(paging->per_page);
        args.emplace_back(paging->offset());
        auto rows = db.all(fmt::format("SELECT {}{} ORDER BY created_at DESC, rowid DESC LIMIT ? "
                                       "OFFSET ?",
                                       CHARGE_COLUMNS, where),
                           args);
        if (!rows) return internal(rows.error());
        json list = json::array();
        for (const auto& r : *rows) list.push_back(listed_json(r));
        // The payments page reads `payments`; the paging fields come beside it.
        json answer = paged(json::array(), (*total)->integer(0), *paging);
        answer.erase("data");
        answer["payments"] = std::move(list);
        return answer;
    });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer);
}

}  // namespace

std::expected<void, HttpError> may_see_gateway_payments(Db& db, const Principal& p) {
    return require_screen(db, p, "paymentTransactions",
                          "Hanya Owner yang dapat melihat transaksi pembayaran");
}

// The bound is inclusive: a charge with expires_at 5000 is still pending at 4999 and ends at 5000.
// Charges that are no longer PENDING keep their status, so repeated calls do no harm.
Result<void> expire_due_charges(Db& db, const std::string& org_id, int64_t now) {
    auto r = db.run(
        "UPDATE gateway_payments SET status = 'EXPIRED', updated_at = ? WHERE org_id = ? AND "
        "status = 'PENDING' AND expires_at <= ?",
        {now, org_id, now});
    if (!r) return fail(r.error());
    return {};
}

// The caller gives no organisation, so it is read from the charge first; expiry and load_charge
// both need it.
std::expected<json, HttpError> settle_charge(Services& s, const std::string& id,
                                             const std::string& status) {
    const int64_t now = s.now();
    return s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto org = db.one("SELECT org_id FROM gateway_payments WHERE id = ?", {id});
        if (!org) return internal(org.error());
        if (!*org) return not_found("Pembayaran tidak ditemukan");
        const std::string org_id = (*org)->text(0);
        // Expiring first means a charge past its time cannot be paid: the update below then finds
        // nothing PENDING and the answer is a 409.
        if (auto e = expire_due_charges(db, org_id, now); !e) return internal(e.error());
        // The condition on PENDING lets a charge be settled once. The status is bound a second
        // time for the CASE, which sets paid_at for PAID and leaves it alone for EXPIRED or
        // FAILED.
        auto changed = db.run(
            "UPDATE gateway_payments SET status = ?, updated_at = ?, paid_at = CASE WHEN ? = "
            "'PAID' THEN ? ELSE paid_at END WHERE id = ? AND status = 'PENDING'",
            {status, now, status, now, id});
        if (!changed) return internal(changed.error());
        // Loaded before the number of changed rows is checked, because the conflict message names
        // the status the charge really has, for example "Pembayaran sudah PAID".
        auto row = load_charge(db, org_id, id);
        if (!row) return std::unexpected(row.error());
        if (*changed != 1) return conflict("Pembayaran sudah " + row->text(7));
        return charge_json(*row);
    });
}

// Each handler limits its queries to the organisation of the Principal it receives. settle_charge
// is not routed here; it takes a bare id and has no user to check.
void register_gateway_routes(Api& api) {
    api.authed({
        {http::verb::post, "/xendit-pos/payments", create_charge},
        {http::verb::get, "/xendit-pos/payments", list_charges},
        {http::verb::get, "/xendit-pos/payments/:id/status", charge_status},
    });
}

}  // namespace quilby::server
