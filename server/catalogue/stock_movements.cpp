#include "catalogue/stock_movements.hpp"

#include "core/crypto.hpp"

namespace quilby::server {

Result<void> record_stock_movement(Db& db, const StockMovement& m, const std::string& now_iso) {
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

}  // namespace quilby::server
