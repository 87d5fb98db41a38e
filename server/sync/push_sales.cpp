// Sales from the devices: new sales, their lines and payments, voids, and completions of the
// kitchen orders the service made.
#include "cashier/kitchen_orders.hpp"
#include "customers/credit.hpp"
#include "http/fields.hpp"
#include "sales/void_refund.hpp"
#include "sync/push_context.hpp"

namespace quilby::server::push {
namespace {

// The sale was made at the counter, possibly offline: stock stops at 0 rather than
// refusing it. A completion the service already has is the same change.
Step complete_order(Context& ctx, const Change& c) {
    const auto at = c.data.find("completed_at");
    if (at != c.data.end() && !at->is_null() && !at->is_string())
        return refuse("kolom completed_at tidak valid");
    // Only kitchen orders (made by the service, not pushed) complete this way.
    auto status =
        ctx.db.one("SELECT status, device_id FROM transactions WHERE id = ?", {c.record_id});
    if (!status) return fail(status.error());
    if (*status && !(*status)->null(1))
        return refuse("Perangkat hanya dapat membatalkan transaksi (status voided)");
    if (*status && (*status)->text(0) == "completed") return APPLIED;
    Completion how{at != c.data.end() && at->is_string() ? std::optional(at->get<std::string>())
                                                         : std::nullopt,
                   StockShortfall::clamp, c.hlc, c.crdt};
    auto done = server::complete_order(ctx.db, ctx.feed, ctx.p, c.record_id, ctx.now, how);
    if (!done) {
        if (done.error().status >= 500) return fail(done.error().message);
        return refuse(done.error().message);
    }
    return APPLIED;
}

// Credit is given only within the customer's limit, as the checkout offers it.
Result<std::optional<std::string>> credit_refused(Context& ctx, const std::string& sale_id,
                                                  const json& row) {
    auto sale = ctx.db.one("SELECT customer_id FROM transactions WHERE id = ?", {sale_id});
    if (!sale) return fail(sale.error());
    if (!*sale || (*sale)->null(0) || (*sale)->text(0).empty())
        return std::optional<std::string>("Pilih pelanggan terlebih dahulu");
    const auto amount = row.find("amount");
    return credit_refusal(ctx.db, ctx.p.org_id, (*sale)->text(0),
                          amount != row.end() && amount->is_number() ? amount->get<double>() : 0);
}

// A void from the counter meets the void route's rules and has its effects. A PIN never
// travels in the outbox: the void stands on the user's role, the threshold, a live grant of
// the user's own PIN check, or the id of a remote approval given for this sale.
Step void_sale(Context& ctx, const Change& c, const std::string& status) {
    if (status == "voided") return APPLIED;  // the route, or an earlier push, did it
    for (const char* field : {"voided_at", "void_reason", "approval_id"}) {
        const auto it = c.data.find(field);
        if (it != c.data.end() && !it->is_null() && !it->is_string())
            return refuse("kolom " + std::string(field) + " tidak valid");
    }
    const auto at = c.data.find("voided_at");
    CorrectionRequest req{.kind = Correction::void_sale,
                          .reason = trim(text_or_empty(c.data, "void_reason")),
                          .approval_id = trim(text_or_empty(c.data, "approval_id")),
                          .voided_at = at != c.data.end() && at->is_string()
                                           ? std::optional(at->get<std::string>())
                                           : std::nullopt,
                          .seen = c.hlc};
    auto done = correct_sale(ctx.db, ctx.feed, ctx.s, ctx.p, c.record_id, req, ctx.now);
    if (!done) {
        if (done.error().status >= 500) return fail(done.error().message);
        return refuse(done.error().message);
    }
    return APPLIED;
}

Step new_sale(Context& ctx, const Change& c) {
    const SyncTable& t = *snapshot_table("transactions");
    const std::string& org_id = ctx.p.org_id;
    if (const auto org = c.data.find("org_id"); org != c.data.end() && *org != json(org_id))
        return refuse(OTHER_ORG);
    const std::string outlet = text_or_empty(c.data, "outlet_id");
    if (outlet.empty()) return refuse("kolom outlet_id wajib diisi");
    auto allowed = ctx.outlet_allowed(outlet);
    if (!allowed) return fail(allowed.error());
    if (!*allowed) return refuse(OTHER_OUTLET);

    json row =
        columns_of(t, c.data, {"org_id", "device_id", "crdt_clock", "hlc_timestamp", "is_synced"});
    auto existing =
        ctx.db.one("SELECT org_id, outlet_id FROM transactions WHERE id = ?", {c.record_id});
    if (!existing) return fail(existing.error());
    if (*existing) {
        if ((*existing)->text(0) != org_id) return refuse(OTHER_ORG);
        if ((*existing)->text(1) != outlet) return refuse(OTHER_OUTLET);
        // A sale the service has is never written again: sent again it is the same change,
        // with other contents (a higher clock, an undone void, another total) a conflict.
        auto same = same_as_stored(ctx.db, t, c.record_id, row);
        if (!same) return fail(same.error());
        if (*same) return APPLIED;
        return refuse("Transaksi sudah ada di server dan tidak ditulis ulang", "server_wins");
    }
    // The counter's writer makes completed sales; every other state is reached by a route.
    if (c.data.value("status", json()) != json("completed"))
        return refuse("Transaksi baru dari perangkat harus berstatus completed");
    auto user = ctx.db.one("SELECT 1 FROM users WHERE id = ? AND org_id = ?",
                           {text_or_empty(c.data, "user_id"), org_id});
    if (!user) return fail(user.error());
    if (!*user) return refuse("Kasir tidak dikenal di organisasi ini");

    row["id"] = c.record_id;
    row["org_id"] = org_id;
    row["device_id"] = ctx.device_id;
    row["crdt_clock"] = c.crdt;
    row["is_synced"] = 1;
    if (auto problem = row_problem(t, row)) return refuse(*problem);
    const int64_t hlc = ctx.clock.next(c.hlc);
    row["hlc_timestamp"] = hlc;
    if (auto r = write_row(ctx.db, t, row, org_id, std::nullopt, ctx.now); !r)
        return fail(r.error());
    if (auto r = ctx.feed.row_at(t, c.record_id, "insert", outlet, hlc); !r) return fail(r.error());
    return APPLIED;
}

}  // namespace

Step sale_insert(Context& ctx, const Change& c) {
    auto step = new_sale(ctx, c);
    if (step && *step) ctx.sale_refused(c.record_id);
    return step;
}

// Devices change a sale to void it, or to complete a kitchen order they were paid for.
Step sale_update(Context& ctx, const Change& c) {
    auto existing = ctx.db.one("SELECT org_id, outlet_id, status FROM transactions WHERE id = ?",
                               {c.record_id});
    if (!existing) return fail(existing.error());
    if (!*existing) return refuse(NO_SALE);
    if ((*existing)->text(0) != ctx.p.org_id) return refuse(OTHER_ORG);
    const std::string outlet = (*existing)->text(1);
    auto allowed = ctx.outlet_allowed(outlet);
    if (!allowed) return fail(allowed.error());
    if (!*allowed) return refuse(OTHER_OUTLET);
    if (c.data.value("status", json()) == json("completed")) return complete_order(ctx, c);
    if (c.data.value("status", json()) != json("voided"))
        return refuse("Perangkat hanya dapat membatalkan transaksi (status voided)");
    return void_sale(ctx, c, (*existing)->text(2));
}

// A line or a payment: it belongs to the sale it names.
Step sale_child_insert(Context& ctx, const Change& c) {
    const SyncTable& t = *snapshot_table(c.table);
    const std::string& org_id = ctx.p.org_id;
    const std::string sale_id = text_or_empty(c.data, "transaction_id");
    if (sale_id.empty()) return refuse("kolom transaction_id wajib diisi");
    if (ctx.sale_was_refused(sale_id)) return refuse(SALE_REFUSED);
    auto parent = ctx.db.one(
        "SELECT org_id, outlet_id, status, device_id FROM transactions WHERE id = ?", {sale_id});
    if (!parent) return fail(parent.error());
    if (!*parent) return refuse(NO_SALE);
    if ((*parent)->text(0) != org_id) return refuse(OTHER_ORG);
    const std::string outlet = (*parent)->text(1);
    auto allowed = ctx.outlet_allowed(outlet);
    if (!allowed) return fail(allowed.error());
    if (!*allowed) return refuse(OTHER_OUTLET);

    auto existing =
        ctx.db.one("SELECT org_id, transaction_id FROM " + std::string(t.name) + " WHERE id = ?",
                   {c.record_id});
    if (!existing) return fail(existing.error());
    if (*existing && ((*existing)->text(0) != org_id || (*existing)->text(1) != sale_id))
        return refuse(OTHER_ORG);
    json row = columns_of(t, c.data, {});
    row["id"] = c.record_id;
    if (*existing) {
        // Sent again it is the same change; with other contents a conflict, never an overwrite.
        auto same = same_as_stored(ctx.db, t, c.record_id, row);
        if (!same) return fail(same.error());
        if (*same) return APPLIED;
        return refuse("Data sudah ada di server dan tidak ditulis ulang", "server_wins");
    }
    const std::string status = (*parent)->text(2);
    if (c.table == "transaction_items") {
        // Lines travel with the new sale of the device that made it, never into another's
        // sale or one that is no longer completed.
        if ((*parent)->null(3) || (*parent)->text(3) != ctx.device_id || status != "completed")
            return refuse("Item hanya dapat dikirim bersama transaksi barunya");
        if (const std::string variant = text_or_empty(c.data, "variant_id"); !variant.empty()) {
            auto v = ctx.db.one("SELECT org_id FROM product_variants WHERE id = ?", {variant});
            if (!v) return fail(v.error());
            if (*v && (*v)->text(0) != org_id) return refuse(OTHER_ORG);
        }
    }
    if (c.table == "payments" && status != "pending" && status != "completed")
        return refuse("Transaksi tidak dapat dibayar (status " + status + ")");
    if (auto problem = row_problem(t, row)) return refuse(*problem);
    if (c.table == "payments" && row.value("method", json()) == json("credit")) {
        auto refused = credit_refused(ctx, sale_id, row);
        if (!refused) return fail(refused.error());
        if (*refused) return refuse(**refused);
    }
    const int64_t hlc = ctx.clock.next(c.hlc);
    if (auto r = write_row(ctx.db, t, row, org_id, outlet, ctx.now); !r) return fail(r.error());
    if (auto r = ctx.feed.row_at(t, c.record_id, "insert", outlet, hlc); !r) return fail(r.error());
    return APPLIED;
}

}  // namespace quilby::server::push
