/*
 * Supplies the sync layouts of two tables and reads one food-outlet table for a user. The read
 * goes in two steps: the outlet alone, looked up within the caller's organisation, decides access,
 * and the full row is fetched through the layout after that check has passed.
 */
#include "cashier/cashier_tables.hpp"

#include "api/scope.hpp"

namespace quilby::server {

const SyncTable& fnb_tables_table() { return *synced_table("fnb_tables"); }
const SyncTable& promotions_table() { return *synced_table("promotions"); }

std::expected<nlohmann::json, HttpError> user_table(Db& db, const Principal& p,
                                                    const std::string& id) {
    auto row =
        db.one("SELECT outlet_id FROM fnb_tables WHERE id = ? AND org_id = ?", {id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Meja tidak ditemukan");
    auto ok = user_has_outlet(db, p, (*row)->text(0));
    if (!ok) return std::unexpected(ok.error());
    if (!*ok) return forbidden("Anda tidak punya akses ke outlet ini");
    // This read goes by id alone; the organisation was settled by the first query.
    auto stored = read_row(db, fnb_tables_table(), id);
    if (!stored) return internal(stored.error());
    if (!*stored) return not_found("Meja tidak ditemukan");
    return **stored;
}

}  // namespace quilby::server
