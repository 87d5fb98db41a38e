// The online sale the gateway path makes: an open server transaction, its lines, and the
// payments recorded against it. A digital payment is recorded only for a charge the gateway
// has settled for that sale and amount, once; a payment sent again under the page's own id is
// the same payment.
#include <fmt/format.h>

#include <cctype>
#include <cmath>

#include "accounting/sale_postings.hpp"
#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "cashier/kitchen_orders.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "payments/gateway_methods.hpp"
#include "sales/routes.hpp"
#include "sales/sale_access.hpp"

namespace quilby::server {
namespace {

// The result of snapshot_table is dereferenced unchecked in both helpers, so the names must be
// ones it knows.
const SyncTable& txn_table() { return *snapshot_table("transactions"); }
const SyncTable& payments_table() { return *snapshot_table("payments"); }

// Turns a blank text into JSON null, so an optional field left empty is not written as an empty
// string.
json text_or_null(const std::string& v) { return v.empty() ? json() : json(v); }

// The body, outlet and guest count are checked before the write starts, so bad input never reaches
// the callback. The new sale and the read that answers the request share one callback.
Outcome create_transaction(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto outlet = write_outlet(s, ex, p, *body);
    if (!outlet) return std::unexpected(outlet.error());
    auto guests = optional_int(*body, "guest_count");
    if (!guests) return std::unexpected(guests.error());
    const std::string customer = text_of(*body, "customer_id");
    std::string order_type = text_of(*body, "order_type");
    if (order_type.empty()) order_type = "takeaway";
    const std::string now = iso_utc(s.now());
    auto answer = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            // A missing outlet row is not an error here: the sale is then made with an empty
            // outlet code. Only a failed query stops it.
            auto code = db.one("SELECT code FROM outlets WHERE id = ?", {*outlet});
            if (!code) return internal(code.error());
            // A guest count that is absent, zero or negative is passed as null, so 4 stays 4 while
            // 0 and -2 both become null.
            auto made = insert_pending_sale(
                db, feed, p,
                PendingSale{.outlet_id = *outlet,
                            .outlet_code = *code ? (*code)->text(0) : "",
                            .customer_id = customer,
                            .order_type = order_type,
                            .table_number = text_or_null(text_of(*body, "table_number")),
                            .table_id = json(),
                            .guest_count = guests->value_or(0) > 0 ? json(**guests) : json(),
                            .notes = text_or_null(text_of(*body, "notes"))},
                s.now(), now);
            if (!made) return std::unexpected(made.error());
            const std::string& id = *made;
            // The row is read back so the page gets what was stored, including whatever
            // insert_pending_sale filled in itself.
            auto stored = read_row(db, txn_table(), id);
            if (!stored || !*stored) return internal("transaction vanished");
            return **stored;
        });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer, 201);
}

// Adds one line to an open order. The line is parsed before the write, and the callback then finds
// the order's outlet, adds the line, refreshes the totals and returns the whole transaction, not
// just the line.
Outcome add_item(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    // The body is a single line, while parse_order_lines takes an order with an items array.
    // Wrapping {x} as {"items": [{x}]} lets one line go through that same parser.
    auto lines = parse_order_lines(json{{"items", json::array({*body})}});
    if (!lines) return std::unexpected(lines.error());
    const std::string id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    auto answer = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            // The outlet comes from the order, not from the body, and an error here ends the
            // request before any line is added.
            auto outlet = pending_order_outlet(db, p, id);
            if (!outlet) return std::unexpected(outlet.error());
            if (auto r = add_order_lines(db, feed, p.org_id, *outlet, id, *lines, now); !r)
                return std::unexpected(r.error());
            // Must follow add_order_lines: the row read below is the answer, and record_payment
            // works out the amount due from the stored total.
            if (auto r = refresh_order_totals(db, feed, p.org_id, *outlet, id); !r)
                return std::unexpected(r.error());
            auto stored = read_row(db, txn_table(), id);
            if (!stored || !*stored) return internal("transaction vanished");
            return **stored;
        });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer, 201);
}

// The checked form of a payment request. An unset change means the page sent none, and
// record_payment then uses received minus amount.
struct PaymentInput {
    std::string id;  // made by the page, so a repeated request names the same payment
    std::string txn_id, method, reference;
    double amount = 0, received = 0;
    std::optional<double> change;
};

// Accepts 1 to 64 letters, digits, hyphens or underscores, so a 36-character UUID passes and an id
// with a space does not.
bool usable_id(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    // The unsigned char matters: std::isalnum is undefined for negative values, which bytes above
    // 127 can be where char is signed.
    for (const unsigned char c : id)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}

// Checks what can be judged from the body alone. Whether the sale exists, can be paid and still
// owes this much is left to record_payment.
std::expected<PaymentInput, HttpError> parse_payment(const json& body) {
    PaymentInput in;
    auto id = optional_text(body, "id");
    if (!id) return std::unexpected(id.error());
    if (*id && !usable_id(**id)) return unprocessable("id pembayaran tidak valid");
    in.id = id->value_or("");
    in.txn_id = text_of(body, "transaction_id");
    if (in.txn_id.empty()) return unprocessable("transaction_id wajib diisi");
    in.method = text_of(body, "method");
    if (in.method.empty()) return unprocessable("method wajib diisi");
    auto amount = optional_number(body, "amount");
    if (!amount) return std::unexpected(amount.error());
    if (!*amount || **amount <= 0) return unprocessable("amount harus lebih dari 0");
    in.amount = whole_rupiah(**amount);
    auto received = optional_number(body, "received_amount");
    if (!received) return std::unexpected(received.error());
    // Without a received amount the payment counts as exact. For an amount of 45000, a received
    // 50000 later gives change of 5000, none given leads to 0, and 40000 is refused.
    in.received = received->value_or(in.amount);
    if (in.received < in.amount) return unprocessable("received_amount kurang dari amount");
    auto change = optional_number(body, "change_amount");
    if (!change) return std::unexpected(change.error());
    in.change = *change;
    in.reference = trim(text_of(body, "reference_id"));
    return in;
}

// Records one payment inside a single write callback. The order is: access to the sale, a repeat
// under the same id, the sale's status, the gateway charge if digital, the amount still due, then
// the row, its feed entry and the booking.
Outcome record_payment(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto in = parse_payment(*body);
    if (!in) return std::unexpected(in.error());
    const bool digital = is_gateway_method(in->method);
    const std::string now = iso_utc(s.now());
    // The callback changes this by reference: 201 stands for a new payment, 200 for an answer that
    // repeats a stored one.
    int status = 201;
    auto answer = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto txn = load_sale_for(db, p, in->txn_id);
            if (!txn) return std::unexpected(txn.error());
            const std::string& outlet = txn->outlet_id;
            const std::string id = in->id.empty() ? random_uuid() : in->id;
            // Holds only what the request determines, because it is compared with the stored
            // payment below. status, gateway_name and created_at are added after that, as a repeat
            // arrives at a later time.
            json row = {
                {"id", id},
                {"transaction_id", in->txn_id},
                {"method", in->method},
                {"amount", in->amount},
                {"received_amount", in->received},
                {"change_amount", in->change ? json(*in->change) : json(in->received - in->amount)},
                {"reference_id", text_or_null(in->reference)},
                {"approval_code", text_or_null(text_of(*body, "approval_code"))},
                {"card_last_four", text_or_null(text_of(*body, "card_last_four"))},
                {"card_brand", text_or_null(text_of(*body, "card_brand"))}};
            if (!in->id.empty()) {
                // The page's own id again (a lost answer, a second press): the first payment is
                // the answer; the id with other contents is refused.
                auto owner = db.one("SELECT org_id FROM payments WHERE id = ?", {id});
                if (!owner) return internal(owner.error());
                // The repeat is settled before the status and amount checks, which it could fail
                // because the first request succeeded. Once 50000 has paid a sale of 50000,
                // nothing is due, and the same request would be refused as too much.
                if (*owner) {
                    auto same = same_as_stored(db, payments_table(), id, row);
                    if (!same) return internal(same.error());
                    // The lookup above is by id alone, so it also finds a payment of another
                    // organisation. That one gets the same conflict as changed contents, and its
                    // row is not returned.
                    if ((*owner)->text(0) != p.org_id || !*same)
                        return conflict("id pembayaran sudah dipakai untuk pembayaran lain");
                    status = 200;
                    auto stored = read_row(db, payments_table(), id);
                    if (!stored || !*stored) return internal("payment vanished");
                    return **stored;
                }
            }
            const std::string& txn_status = txn->status;
            // A completed sale passes too; the amount still due, checked below, then limits what
            // it can take. Any other status is refused.
            if (txn_status != "pending" && txn_status != "completed")
                return conflict("Transaksi tidak dapat dibayar (status " + txn_status + ")");
            if (digital) {
                if (in->reference.empty())
                    return unprocessable("reference_id wajib untuk pembayaran digital");
                // The same settled charge twice is the same payment (a repeated request).
                auto again =
                    db.one("SELECT id FROM payments WHERE transaction_id = ? AND reference_id = ?",
                           {in->txn_id, in->reference});
                if (!again) return internal(again.error());
                // Catches a repeat sent without an id or under a new one. The answer carries the
                // id of the stored payment, not the one just sent.
                if (*again) {
                    status = 200;
                    auto stored = read_row(db, payments_table(), (*again)->text(0));
                    if (!stored || !*stored) return internal("payment vanished");
                    return **stored;
                }
                // The organisation and the sale are part of the lookup, so a charge made for
                // another sale is reported as not found.
                auto charge = db.one(
                    "SELECT status, amount FROM gateway_payments WHERE id = ? AND org_id = ? AND "
                    "pos_transaction_id = ?",
                    {in->reference, p.org_id, in->txn_id});
                if (!charge) return internal(charge.error());
                if (!*charge) return unprocessable("Pembayaran digital tidak ditemukan");
                if ((*charge)->text(0) != "PAID")
                    return conflict("Pembayaran digital belum lunas (" + (*charge)->text(0) + ")");
                // A charge is recorded whole: one of 30000 matches neither a payment of 25000 nor
                // one of 35000.
                if ((*charge)->real(1) != in->amount)
                    return unprocessable("Nominal tidak sama dengan pembayaran digital");
            }
            // paid sums the completed payments. With a total of 100000 and 60000 paid, 40000 is
            // accepted and 40001 refused. Rounding lets 45000 settle a total of 44999.6. Cash
            // handed over for change does not count, since only amount is compared.
            const double due = std::round(txn->total - txn->paid);
            if (in->amount > due)
                return unprocessable(fmt::format("Nominal melebihi sisa tagihan ({:.0f})", due));
            // load_sale_for counts only payments with this status, so it is what lowers the amount
            // due for the next payment.
            row["status"] = "completed";
            row["gateway_name"] = digital ? json("gateway") : json();
            row["created_at"] = now;
            if (auto r = write_row(db, payments_table(), row, p.org_id, outlet, now); !r)
                return internal(r.error());
            if (auto f = feed.row(payments_table(), id, "insert", outlet); !f)
                return internal(f.error());
            // Runs after the payment is stored, because book_sale is given only the sale's id and
            // no details of the payment.
            if (auto b = book_sale(db, feed, p.org_id, in->txn_id, now); !b)
                return std::unexpected(b.error());
            auto stored = read_row(db, payments_table(), id);
            if (!stored || !*stored) return internal("payment vanished");
            return **stored;
        });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer, status);
}

}  // namespace

// add_item reads the order from ex.params under "id", so the :id in the path must keep that name.
void register_online_sale_routes(Api& api) {
    api.authed({
        {http::verb::post, "/transactions", create_transaction},
        {http::verb::post, "/transactions/:id/items", add_item},
        {http::verb::post, "/payments", record_payment},
    });
}

}  // namespace quilby::server
