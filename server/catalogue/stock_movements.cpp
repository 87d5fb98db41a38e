/*
 * Moves one stock row and writes the history line that explains it. change_stock turns the request
 * into a signed delta, makes the row if needed, updates it, then has record_stock_movement read it
 * back and log it, and last feeds the row. The log takes its quantity_after from the stored row,
 * so it must follow the update. No transaction is opened here; the caller holds one, since an
 * error can come after the quantity has changed.
 */
#include "catalogue/stock_movements.hpp"

#include <cmath>

#include "core/crypto.hpp"

namespace quilby::server {
// Halves round away from zero: 0.1 + 0.2 comes out as 0.3, and 0.0004 as 0.
double to_thousandths(double v) { return std::round(v * 1000) / 1000; }

Result<void> record_stock_movement(Db& db, const StockMovement& m, const std::string& now_iso) {
    // The left join keeps the stock row when reference_id is null or names something other than a
    // sale, such as a transfer.
    auto item = db.one(
        "SELECT i.org_id, i.outlet_id, i.variant_id, i.quantity, t.transaction_number FROM "
        "inventory_items i LEFT JOIN transactions t ON t.id = ? WHERE i.id = ?",
        {m.reference_id, m.item_id});
    if (!item) return fail(item.error());
    if (!*item) return fail("stock row vanished: " + m.item_id);
    const Row& r = **item;
    std::optional<std::string> notes = m.notes;
    if (!notes && !r.null(4)) notes = r.text(4);
    auto ins = db.run(
        "INSERT INTO stock_movements (id, org_id, outlet_id, inventory_item_id, variant_id, "
        "movement_type, quantity, quantity_after, notes, reference_id, created_by, device_id, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {random_uuid(), r.text(0), r.text(1), m.item_id, r.text(2), m.movement_type, m.quantity,
         r.real(3), notes, m.reference_id, m.user_id, m.device_id, now_iso});
    if (!ins) return fail(ins.error());
    return {};
}

Result<StockChanged> change_stock(Db& db, ChangeFeed& feed, const StockChange& c,
                                  const std::string& now_iso) {
    const SyncTable& stock = *snapshot_table("inventory_items");
    auto item = db.one(
        "SELECT id, quantity FROM inventory_items WHERE variant_id = ? AND "
        "outlet_id = ?",
        {c.variant_id, c.outlet_id});
    if (!item) return fail(item.error());
    const bool fresh = !*item;
    const double before = fresh ? 0 : (*item)->real(1);
    // With `set`, 7.5 in stock and a target of 10 give 2.5; a missing row counts as 0.
    const double delta = to_thousandths(c.set ? c.quantity - before : c.quantity);
    // Leaving before the insert means a zero change does not create a row.
    if (delta == 0) return StockChanged{fresh ? std::string() : (*item)->text(0), 0};
    const std::string id = fresh ? random_uuid() : (*item)->text(0);
    if (fresh)
        if (auto r = write_row(db, stock,
                               {{"id", id},
                                {"variant_id", c.variant_id},
                                {"outlet_id", c.outlet_id},
                                {"quantity", 0},
                                {"updated_at", now_iso}},
                               c.org_id, std::nullopt, now_iso);
            !r)
            return fail(r.error());
    // `set` stores the target itself; otherwise SQL adds the delta to the stored value.
    auto up = c.set ? db.run("UPDATE inventory_items SET quantity = ?, updated_at = ? WHERE id = ?",
                             {to_thousandths(c.quantity), now_iso, id})
                    : db.run(
                          "UPDATE inventory_items SET quantity = quantity + ?, updated_at = ? "
                          "WHERE id = ?",
                          {delta, now_iso, id});
    if (!up) return fail(up.error());
    if (auto m = record_stock_movement(db,
                                       {.item_id = id,
                                        .movement_type = c.movement_type,
                                        .quantity = delta,
                                        .notes = c.notes,
                                        .reference_id = c.reference_id,
                                        .user_id = c.user_id},
                                       now_iso);
        !m)
        return fail(m.error());
    // A new row was inserted at 0 and then updated, but is fed once, as an insert.
    if (auto f = feed.row(stock, id, fresh ? "insert" : "update", c.outlet_id); !f)
        return fail(f.error());
    return StockChanged{id, delta};
}

}  // namespace quilby::server
