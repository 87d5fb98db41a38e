// Void and refund of a sale. Both need, at or above the threshold, an owner's or manager's
// PIN or a remote approval for the same sale; below it the approval gate's rule. A void or
// refund of a completed sale puts its stock back; every changed row enters the change feed.
#include "sales/void_refund.hpp"

#include <fmt/format.h>

#include "accounting/sale_postings.hpp"
#include "api/api.hpp"
#include "api/approval_guard.hpp"
#include "api/attempts.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "catalogue/stock_movements.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "sales/routes.hpp"
#include "sales/sale_access.hpp"

namespace quilby::server {

// PINs are kept only as hashes, so a typed PIN cannot be looked up; it is verified against one
// hash after another. The organisation's own PIN is tried first, then the active users with an
// approver role, and the first match decides who is named as approver.
std::expected<std::optional<Approver>, HttpError> check_approver_pin(Services& s,
                                                                     const Exchange& ex,
                                                                     const Principal& p,
                                                                     const std::string& pin) {
    // Returns before begin_attempt, so a request without a PIN does not count as an attempt.
    if (pin.empty()) return std::optional<Approver>{};
    // The attempt is keyed to the signed-in user who sends the PIN, not to the approver, because
    // the approver is unknown until a hash matches.
    auto attempt = begin_attempt(s, "ownerpin:" + p.user_id, ex.remote);
    if (!attempt) return std::unexpected(attempt.error());
    auto found = s.store.read([&](Db& db) -> std::expected<std::optional<Approver>, HttpError> {
        auto org = db.one("SELECT owner_pin_hash FROM organizations WHERE id = ?", {p.org_id});
        if (!org) return internal(org.error());
        // A match here gives an approver without a user id, since the PIN belongs to the
        // organisation and not to a person. A NULL hash means that no such PIN is set, and the
        // search goes on with the users.
        if (*org && !(*org)->null(0) && verify_secret((*org)->text(0), pin))
            return std::optional<Approver>(Approver{std::nullopt, "Owner"});
        auto people = db.all(
            "SELECT id, name, pin_hash, role_name FROM users WHERE org_id = ? AND is_active = 1 "
            "AND pin_hash IS NOT NULL",
            {p.org_id});
        if (!people) return internal(people.error());
        // The role is tested before the hash, so the PIN of a cashier is never accepted and no
        // hash is computed for it.
        for (const auto& u : *people)
            if (is_approver_role(u.text(3)) && verify_secret(u.text(2), pin))
                return std::optional<Approver>(Approver{u.text(0), u.text(1)});
        // An empty result here means that nobody matched; it is not an error. The caller below
        // turns it into the refusal, after the read has ended.
        return std::optional<Approver>{};
    });
    // A failed query says nothing about the PIN, so the attempt is taken back and the user is not
    // throttled for it.
    if (!found) {
        attempt->not_counted();
        return std::unexpected(found.error());
    }
    // A wrong PIN leaves here without succeeded or not_counted being called on the attempt.
    if (!*found) return unprocessable("PIN salah");
    attempt->succeeded();
    return *found;
}

// The lookup and the using up of the grant happen on the caller's connection, so they belong to
// the same write as the correction they allow.
std::expected<Approver, HttpError> consume_remote_approval(
    Db& db, const Services& s, const Principal& p, const std::string& approval_id,
    const std::string& surface, const std::string& outlet_id, const std::string& txn_id) {
    // The request and its grant are both tied to the user and the surface, which is why those two
    // values are bound twice. An approval given for a void finds no row when it is offered for a
    // refund of the same sale. The LEFT JOIN keeps the row when the deciding user is no longer
    // found.
    auto row = db.one(
        "SELECT g.id, r.decided_by, u.name FROM pin_approval_requests r "
        "JOIN approval_grants g ON g.request_id = r.id AND g.source = 'remote' "
        "LEFT JOIN users u ON u.id = r.decided_by "
        "WHERE r.id = ? AND r.org_id = ? AND r.status = 'approved' AND r.surface = ? "
        "AND r.outlet_id = ? AND r.transaction_id = ? AND r.requester_id = ? "
        "AND g.user_id = ? AND g.surface = ? AND g.consumed_at IS NULL AND g.expires_at > ?",
        {approval_id, p.org_id, surface, outlet_id, txn_id, p.user_id, p.user_id, surface,
         s.now()});
    if (!row) return internal(row.error());
    // A wrong sale, another requester, an expired grant and a used one all end in the same
    // refusal, because the query does not tell them apart.
    if (!*row) return forbidden("Persetujuan tidak berlaku untuk transaksi ini");
    // The condition on consumed_at is repeated in the update and the changed rows are counted, so
    // a grant can be spent only once. Any count other than 1 is refused.
    auto used =
        db.run("UPDATE approval_grants SET consumed_at = ? WHERE id = ? AND consumed_at IS NULL",
               {s.now(), (*row)->text(0)});
    if (!used) return internal(used.error());
    if (*used != 1) return forbidden("Persetujuan tidak berlaku untuk transaksi ini");
    return Approver{(*row)->text(1), (*row)->null(2) ? "" : (*row)->text(2)};
}

// Reads the row that save_threshold writes; the organisation, outlet and key values in the two
// statements have to stay the same.
std::expected<double, HttpError> void_threshold(Db& db, const std::string& org_id) {
    auto row = db.one(
        "SELECT value FROM payment_settings WHERE org_id = ? AND outlet_id = '' AND key = "
        "'void_approval_threshold'",
        {org_id});
    if (!row) return internal(row.error());
    if (!*row) return 0.0;
    // Parsing runs with exceptions off, so unreadable text becomes a value that is not a number.
    // That, a negative number and a missing row all give 0: a stored 250000 answers 250000, a
    // stored -5 answers 0.
    const json v = json::parse((*row)->text(0), nullptr, false);
    return v.is_number() && v.get<double>() > 0 ? v.get<double>() : 0.0;
}

namespace {

const SyncTable& table(const char* name) { return *snapshot_table(name); }

// Below the threshold: an exempt role, or a grant the user's own PIN check left. Remote
// grants count only through their approval id, so they stay bound to their sale.
std::expected<void, HttpError> gate(Db& db, const Services& s, const Principal& p,
                                    const std::string& surface) {
    // An exempt role passes without touching the grants, so a grant that is still open stays open.
    if (approval_exempt(p)) return {};
    // The oldest open grant for this surface is taken first, and one grant pays for one action. A
    // grant for voids does not open a refund.
    auto grant = db.one(
        "SELECT id FROM approval_grants WHERE user_id = ? AND org_id = ? AND surface = ? AND "
        "source != 'remote' AND consumed_at IS NULL AND expires_at > ? ORDER BY created_at "
        "LIMIT 1",
        {p.user_id, p.org_id, surface, s.now()});
    if (!grant) return internal(grant.error());
    if (!*grant) {
        // The extra fields tell the client that an approval would help and for which surface to
        // ask, which the status code alone does not.
        HttpError e{403, "Aksi ini butuh persetujuan Owner / Manager"};
        e.extra = {{"approval_required", true}, {"surface", surface}};
        return std::unexpected(e);
    }
    auto used = db.run("UPDATE approval_grants SET consumed_at = ? WHERE id = ?",
                       {s.now(), (*grant)->text(0)});
    if (!used) return internal(used.error());
    return {};
}

// Puts the sold quantities back at the sale's outlet. For each variant it raises the stock,
// records a movement that refers to the sale, and feeds the changed stock row. The first error
// stops the loop and is returned, for the caller to end its write with.
std::expected<void, HttpError> return_stock(Db& db, ChangeFeed& feed, const Principal& p,
                                            const std::string& txn_id, const std::string& outlet,
                                            const std::string& now, const char* movement_type,
                                            int64_t seen) {
    // Lines are summed per variant, so a sale with 2 and 1 of the same variant adds 3 in one
    // update with one movement of 3. Lines without a variant have no stock row to raise and are
    // left out.
    auto lines = db.all(
        "SELECT variant_id, SUM(quantity) FROM transaction_items WHERE transaction_id = ? AND "
        "variant_id IS NOT NULL AND variant_id != '' GROUP BY variant_id",
        {txn_id});
    if (!lines) return internal(lines.error());
    for (const auto& line : *lines) {
        auto stock = db.one("SELECT id FROM inventory_items WHERE variant_id = ? AND outlet_id = ?",
                            {line.text(0), outlet});
        if (!stock) return internal(stock.error());
        if (!*stock) continue;  // not stocked here
        // The addition is done in SQL on the current quantity, so the stock is raised by the sum
        // and not overwritten with a value read earlier.
        auto r = db.run(
            "UPDATE inventory_items SET quantity = quantity + ?, updated_at = ? WHERE id = ?",
            {line.real(1), now, (*stock)->text(0)});
        if (!r) return internal(r.error());
        if (auto m = record_stock_movement(db,
                                           {.item_id = (*stock)->text(0),
                                            .movement_type = movement_type,
                                            .quantity = line.real(1),
                                            .reference_id = txn_id,
                                            .user_id = p.user_id},
                                           now);
            !m)
            return internal(m.error());
        if (auto f = feed.row(table("inventory_items"), (*stock)->text(0), "update", outlet, seen);
            !f)
            return internal(f.error());
    }
    return {};
}

}  // namespace

// A void needs a reason and a refund does not: "ok" is refused for a void and accepted for a
// refund, which may also have none. The upper limit holds for both, so a size of 500 passes and
// 501 is refused.
std::expected<void, HttpError> correction_reason_problem(Correction kind,
                                                         const std::string& reason) {
    if (kind == Correction::void_sale && reason.size() < 3)
        return unprocessable("Alasan void minimal 3 karakter");
    if (reason.size() > 500) return unprocessable("Alasan terlalu panjang");
    return {};
}

// Works in a fixed order: reason, access and status, approval, effects on stock, lines and
// payments, then the sale's own status, the booking and the final read. The status checks stand
// before the approval so that a sale that cannot be corrected does not use up a grant.
std::expected<json, HttpError> correct_sale(Db& db, ChangeFeed& feed, const Services& s,
                                            const Principal& p, const std::string& id,
                                            const CorrectionRequest& req, const std::string& now) {
    const bool is_void = req.kind == Correction::void_sale;
    // The route has checked the reason already, but a caller that does not come through the route
    // reaches this check first.
    if (auto ok = correction_reason_problem(req.kind, req.reason); !ok)
        return std::unexpected(ok.error());
    const std::string surface = is_void ? "void_transaction" : "refund_transaction";
    auto txn = load_sale_for(db, p, id);
    if (!txn) return std::unexpected(txn.error());
    // Both references point into the loaded sale and keep the values from before the correction.
    // The later steps rely on that: the old status decides on the stock and guards the final
    // update.
    const std::string& outlet = txn->outlet_id;
    const std::string& status = txn->status;
    // Voided and refunded are final states, and each has its own message. After them a refund
    // accepts only a completed sale, while a void accepts a completed or a pending one.
    if (status == "voided") return conflict("Transaksi sudah di-void");
    if (status == "refunded") return conflict("Transaksi sudah di-refund");
    if (!is_void && status != "completed")
        return conflict("Hanya transaksi selesai yang dapat di-refund");
    if (is_void && status != "completed" && status != "pending")
        return conflict("Transaksi tidak dapat di-void (status " + status + ")");

    // An unpaid open sale (an abandoned digital charge, a cancelled split bill with
    // nothing paid) took no money and no stock: its cashier may drop it.
    const bool unpaid_open = status == "pending" && txn->completed_payments == 0;
    // An approval id wins over a PIN approver and replaces it. With neither, an unpaid open sale
    // or one dropped by its own order flow needs no approval; all other sales go through the
    // threshold and then the gate.
    std::optional<Approver> approver = req.by_pin;
    if (!req.approval_id.empty()) {
        auto a = consume_remote_approval(db, s, p, req.approval_id, surface, outlet, id);
        if (!a) return std::unexpected(a.error());
        approver = *a;
    } else if (!approver && !unpaid_open && !req.by_order_flow) {
        // With a threshold of 100000, a sale of 100000 is refused here and one of 99999 goes on to
        // the gate. A threshold of 0 turns this test off, and sales of any total go to the gate.
        auto threshold = void_threshold(db, p.org_id);
        if (!threshold) return std::unexpected(threshold.error());
        if (*threshold > 0 && txn->total >= *threshold)
            return std::unexpected(HttpError{403,
                                             "PIN Owner/Manager wajib",
                                             {{"approval_required", true}, {"surface", surface}}});
        if (auto g = gate(db, s, p, surface); !g) return std::unexpected(g.error());
    }

    // Only a completed sale took stock, so a voided pending sale gives none back.
    if (status == "completed")
        if (auto r =
                return_stock(db, feed, p, id, outlet, now, is_void ? "void" : "refund", req.seen);
            !r)
            return std::unexpected(r.error());
    // A refund marks the lines as returned in full; a void leaves the lines as they are. Lines
    // already marked as returned are not written or fed again.
    if (!is_void) {
        auto items = db.all(
            "SELECT id FROM transaction_items WHERE transaction_id = ? AND is_returned = 0", {id});
        if (!items) return internal(items.error());
        for (const auto& it : *items) {
            auto r = db.run(
                "UPDATE transaction_items SET is_returned = 1, returned_qty = quantity WHERE id = "
                "?",
                {it.text(0)});
            if (!r) return internal(r.error());
            if (auto f =
                    feed.row(table("transaction_items"), it.text(0), "update", outlet, req.seen);
                !f)
                return internal(f.error());
        }
    }
    // Only completed payments changed hands, so payments in other states keep their status. The
    // ids are read first because each changed row has to be fed by its id.
    auto pays =
        db.all("SELECT id FROM payments WHERE transaction_id = ? AND status = 'completed'", {id});
    if (!pays) return internal(pays.error());
    for (const auto& pay : *pays) {
        auto r = db.run("UPDATE payments SET status = ? WHERE id = ?",
                        {is_void ? "voided" : "refunded", pay.text(0)});
        if (!r) return internal(r.error());
        if (auto f = feed.row(table("payments"), pay.text(0), "update", outlet, req.seen); !f)
            return internal(f.error());
    }
    // A dropped sale leaves no code a customer could still pay.
    if (auto r = db.run("UPDATE gateway_payments SET status = 'EXPIRED', updated_at = ? WHERE "
                        "pos_transaction_id = ? AND status = 'PENDING'",
                        {s.now(), id});
        !r)
        return internal(r.error());

    // One clock value is drawn for the sale, stored in its row and handed to the feed with row_at,
    // so the row and its feed entry carry the same stamp.
    const int64_t hlc = feed.draw(req.seen);
    // The update applies only while the status is still the one loaded above. MAX keeps the clock
    // from going back: with 900 stored and 850 drawn, crdt_clock stays 900. A void takes the
    // counter's own time when the request has one; a refund leaves voided_at and voided_by
    // untouched.
    auto done =
        is_void
            ? db.run(
                  "UPDATE transactions SET status = 'voided', voided_at = ?, voided_by = ?, "
                  "void_reason = ?, hlc_timestamp = ?, crdt_clock = MAX(crdt_clock, ?) "
                  "WHERE id = ? AND status = ?",
                  {req.voided_at.value_or(now), p.user_id, req.reason, hlc, hlc, id, status})
            : db.run(
                  "UPDATE transactions SET status = 'refunded', void_reason = ?, "
                  "hlc_timestamp = ?, crdt_clock = MAX(crdt_clock, ?) WHERE id = ? AND "
                  "status = ?",
                  {req.reason.empty() ? SqlValue() : SqlValue(req.reason), hlc, hlc, id, status});
    if (!done) return internal(done.error());
    // No row changed means that the status no longer matches, which is answered as a conflict and
    // not as a success.
    if (*done != 1) return conflict("Transaksi sudah berubah");
    if (auto f = feed.row_at(table("transactions"), id, "update", outlet, hlc); !f)
        return internal(f.error());
    // The booking comes after the status update because it is told only the id, not whether this
    // was a void or a refund.
    if (auto b = book_sale(db, feed, p.org_id, id, now); !b) return std::unexpected(b.error());
    auto stored = read_row(db, table("transactions"), id);
    if (!stored || !*stored) return internal("transaction vanished");
    json out = **stored;
    // The approver's name is added to the answer only; the sale's update does not store it. It is
    // null when the gate let the action through or no approval was needed.
    out["approved_by"] = approver ? json(approver->name) : json();
    return out;
}

namespace {

// The shared body of both routes. All that can be checked without the sale is done before the
// write is opened, including the PIN, which uses a store read of its own.
Outcome correct(Services& s, Exchange& ex, const Principal& p, Correction kind) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    CorrectionRequest req{.kind = kind,
                          .reason = trim(text_of(*body, "reason")),
                          .approval_id = trim(text_of(*body, "approval_id"))};
    // A bad reason is refused before the PIN is looked at, so it costs no PIN attempt.
    if (auto ok = correction_reason_problem(kind, req.reason); !ok)
        return std::unexpected(ok.error());
    // An approval id stands on its own; a PIN beside it is not checked.
    if (req.approval_id.empty()) {
        auto checked = check_approver_pin(s, ex, p, trim(text_of(*body, "approver_pin")));
        if (!checked) return std::unexpected(checked.error());
        req.by_pin = *checked;
    }
    const std::string id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    auto answer = write_with_feed(s, p.org_id, [&](Db& db, ChangeFeed& feed) {
        return correct_sale(db, feed, s, p, id, req, now);
    });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer);
}

// Open to each signed-in user, unlike the saving of the threshold. An organisation without a
// setting gets 0.
Outcome read_threshold(Services& s, Exchange&, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        auto t = void_threshold(db, p.org_id);
        if (!t) return std::unexpected(t.error());
        return Reply::of({{"void_approval_threshold", money_json(*t)}});
    });
}

Outcome save_threshold(Services& s, Exchange& ex, const Principal& p) {
    if (!is_approver_role(p.role_name) && !p.has_permission("admin.all"))
        return forbidden("Hanya Owner / Manager yang dapat mengubah batas void");
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto value = optional_number(*body, "void_approval_threshold");
    if (!value) return std::unexpected(value.error());
    // A missing value and a negative one are refused alike; 0 is accepted and turns the PIN
    // requirement by total off.
    if (!*value || **value < 0) return unprocessable("void_approval_threshold harus 0 atau lebih");
    // The amount is rounded before it is stored, and the reply shows the rounded amount, so the
    // client sees what later corrections compare with.
    const double v = whole_rupiah(**value);
    auto saved = s.store.write([&](Db& db) -> std::expected<void, HttpError> {
        // The insert becomes an update when the organisation already has the setting, so saving
        // twice leaves one row. The value is written as JSON text because void_threshold parses it
        // as such.
        auto r = db.run(
            "INSERT INTO payment_settings (org_id, outlet_id, key, value, updated_at) VALUES (?, "
            "'', 'void_approval_threshold', ?, ?) ON CONFLICT (org_id, outlet_id, key) DO UPDATE "
            "SET value = excluded.value, updated_at = excluded.updated_at",
            {p.org_id, json(money_json(v)).dump(), iso_utc(s.now())});
        if (!r) return internal(r.error());
        return {};
    });
    if (!saved) return std::unexpected(saved.error());
    return Reply::of({{"void_approval_threshold", money_json(v)}});
}

Outcome void_sale(Services& s, Exchange& ex, const Principal& p) {
    return correct(s, ex, p, Correction::void_sale);
}

Outcome refund_sale(Services& s, Exchange& ex, const Principal& p) {
    return correct(s, ex, p, Correction::refund);
}

}  // namespace

// The void and refund routes ask only for a signed-in user here; who may correct a sale is decided
// in correct_sale, where the total and the status are known.
void register_void_refund_routes(Api& api) {
    api.authed({
        {http::verb::post, "/transactions/:id/void", void_sale},
        {http::verb::post, "/transactions/:id/refund", refund_sale},
        {http::verb::get, "/settings/void-approval-threshold", read_threshold},
        {http::verb::put, "/settings/void-approval-threshold", save_threshold},
    });
}

}  // namespace quilby::server
