/*
 * Changes a raw material's stock and records the worth of the change. A caller first loads the
 * material through the visibility check, then moves it, which updates the ingredient row and
 * writes a movement from that updated row. The journal is booked as a separate call whose id, if
 * an entry was made, is linked back to the movement. The functions share the caller's Db handle
 * and pass each failure back as an HttpError, so the caller must stop at the first one.
 */
#include "supply/material_stock.hpp"

#include <cmath>

#include "accounting/chart.hpp"
#include "accounting/posting.hpp"
#include "api/scope.hpp"
#include "catalogue/stock_movements.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"

namespace quilby::server {

std::expected<Material, HttpError> visible_material(Db& db, const Principal& p,
                                                    const std::string& id) {
    // The outlet is read along with the material because access is decided by the row's own
    // outlet, not by anything the request says.
    auto row = db.one(
        "SELECT id, outlet_id, name, unit, cost_per_unit, current_stock FROM ingredients WHERE "
        "id = ? AND org_id = ?",
        {id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Bahan baku tidak ditemukan");
    auto ok = user_has_outlet(db, p, (*row)->text(1));
    if (!ok) return std::unexpected(ok.error());
    // Same answer as for an unknown id, so a user can't tell that the material exists at another
    // outlet.
    if (!*ok) return not_found("Bahan baku tidak ditemukan");
    const Row& r = **row;
    return Material{r.text(0), r.text(1), r.text(2), r.text(3), r.real(4), r.real(5)};
}

std::expected<std::string, HttpError> move_material(Db& db, const Principal& p, const Material& m,
                                                    const MaterialMove& move,
                                                    const std::string& now_iso) {
    // Must run before the insert below, which reads current_stock back as stock_after. With 10 in
    // stock and a quantity of -2.5, the row becomes 7.5 and the movement records -2.5 with 7.5
    // left.
    auto up = db.run(
        "UPDATE ingredients SET current_stock = round(current_stock + ?, 3), updated_at = ? "
        "WHERE id = ?",
        {to_thousandths(move.quantity), now_iso, m.id});
    if (!up) return internal(up.error());
    const std::string id = random_uuid();
    auto opt_number = [](const std::optional<double>& v) { return v ? SqlValue(*v) : SqlValue(); };
    // Name, unit, outlet and organisation come from the ingredient row rather than from m, so the
    // movement keeps them as they stand now.
    auto r = db.run(
        "INSERT INTO ingredient_movements (id, org_id, outlet_id, ingredient_id, "
        "ingredient_name, unit, movement_type, quantity, unit_cost, batch_number, expiry_date, "
        "reference, purchase_order_id, notes, stock_after, created_by, created_by_name, "
        "created_at) SELECT ?, org_id, outlet_id, id, name, unit, ?, ?, ?, ?, ?, ?, ?, ?, "
        "current_stock, ?, ?, ? FROM ingredients WHERE id = ?",
        {id, move.movement_type, to_thousandths(move.quantity), opt_number(move.unit_cost),
         move.batch_number, move.expiry_date, move.reference, move.purchase_order_id, move.notes,
         p.user_id, p.name, now_iso, m.id});
    if (!r) return internal(r.error());
    return id;
}

std::expected<std::optional<std::string>, HttpError> book_stock_journal(Db& db, ChangeFeed& feed,
                                                                        const Services& s,
                                                                        const Principal& p,
                                                                        const StockJournal& j) {
    // The sign is dropped: the caller expresses direction by its choice of debit and credit
    // accounts. An amount of -1500.4 books 1500, and 0.4 books nothing.
    const double amount = std::round(std::fabs(j.amount));
    if (amount == 0) return std::optional<std::string>{};
    const int64_t now_ms = s.now();
    if (auto seeded = seed_chart(db, p.org_id, iso_utc(now_ms), &feed); !seeded)
        return internal(seeded.error());
    auto zone = db.one("SELECT timezone FROM outlets WHERE id = ?", {j.outlet_id});
    if (!zone) return internal(zone.error());
    JournalDraft draft;
    draft.outlet_id = j.outlet_id;
    draft.entry_date = business_date(now_ms, *zone ? (*zone)->text(0) : DEFAULT_TIMEZONE);
    draft.description = j.description;
    draft.source_type = j.source_type;
    draft.source_id = j.source_id;
    draft.created_by = p.user_id;
    // Both lines carry the same rounded amount, which keeps the entry balanced.
    draft.lines = {{j.debit, amount, 0, j.description}, {j.credit, 0, amount, j.description}};
    auto booked = book_journal(db, feed, p.org_id, draft, now_ms);
    if (!booked) return std::unexpected(booked.error());
    return std::optional<std::string>(booked->id);
}

// Runs after booking because the movement is written before its journal entry has an id.
std::expected<void, HttpError> link_movement_journal(Db& db, const std::string& movement_id,
                                                     const std::string& journal_id) {
    auto r = db.run("UPDATE ingredient_movements SET journal_id = ? WHERE id = ?",
                    {journal_id, movement_id});
    if (!r) return internal(r.error());
    return {};
}

}  // namespace quilby::server
