// Stock from the devices: it travels as a delta of one sale's line, and the row it lands on
// enters the feed once, at the end of the push.
#include "catalogue/stock_movements.hpp"
#include "sync/push_context.hpp"

namespace quilby::server::push {

Step stock_delta(Context& ctx, const Change& c) {
    const auto delta = c.data.find("delta_qty");
    if (delta == c.data.end() || !delta->is_number()) return refuse("delta_qty harus angka");
    const std::string variant = text_or_empty(c.data, "variant_id");
    const std::string outlet = text_or_empty(c.data, "outlet_id");
    if (variant.empty() || outlet.empty() || c.record_id != variant + "_" + outlet)
        return refuse("record_id harus variant_id_outlet_id");
    auto v = ctx.db.one("SELECT org_id FROM product_variants WHERE id = ?", {variant});
    if (!v) return fail(v.error());
    if (!*v) return refuse("Varian tidak ditemukan");
    if ((*v)->text(0) != ctx.p.org_id) return refuse(OTHER_ORG);
    auto allowed = ctx.outlet_allowed(outlet);
    if (!allowed) return fail(allowed.error());
    if (!*allowed) return refuse(OTHER_OUTLET);
    // A delta belongs to a sale line of the service's: a refused or unknown sale moves no stock.
    const std::string sale = text_or_empty(c.data, "transaction_id");
    if (sale.empty()) return refuse("kolom transaction_id wajib diisi");
    if (ctx.sale_was_refused(sale)) return refuse(SALE_REFUSED);
    auto line = ctx.db.one(
        "SELECT t.org_id, t.outlet_id FROM transactions t JOIN transaction_items i ON "
        "i.transaction_id = t.id WHERE t.id = ? AND i.variant_id = ? LIMIT 1",
        {sale, variant});
    if (!line) return fail(line.error());
    if (!*line) return refuse("Tidak ada item transaksi untuk varian ini");
    if ((*line)->text(0) != ctx.p.org_id) return refuse(OTHER_ORG);
    if ((*line)->text(1) != outlet) return refuse(OTHER_OUTLET);

    auto item = ctx.db.one("SELECT id FROM inventory_items WHERE variant_id = ? AND outlet_id = ?",
                           {variant, outlet});
    if (!item) return fail(item.error());
    // As on the device: no stock row at the outlet, nothing to change.
    if (!*item) return APPLIED;
    const std::string id = (*item)->text(0);
    // Never below zero, as the device counts it.
    auto r = ctx.db.run(
        "UPDATE inventory_items SET quantity = MAX(0, quantity + ?), updated_at = ? WHERE id = ?",
        {delta->get<double>(), ctx.now, id});
    if (!r) return fail(r.error());
    const std::string reason = text_or_empty(c.data, "reason");
    if (auto m = record_stock_movement(ctx.db,
                                       {.item_id = id,
                                        .movement_type = reason.empty() ? "sale" : reason,
                                        .quantity = delta->get<double>(),
                                        .reference_id = sale,
                                        .user_id = ctx.p.user_id,
                                        .device_id = ctx.device_id},
                                       ctx.now);
        !m)
        return fail(m.error());
    ctx.feed_at_end(*snapshot_table("inventory_items"), id, outlet, c.hlc);
    return APPLIED;
}

}  // namespace quilby::server::push
