/*
 * Stores JSON settings in payment_settings and decides who may save them. The read, write and
 * delete functions address one row by organisation, outlet and key. The two permission functions
 * change no setting themselves: a caller runs one first and goes on to write only if it returns no
 * error. All work on the Db passed in, so check and write can share one transaction.
 */
#include "api/stored_settings.hpp"

#include "api/approval_guard.hpp"
#include "api/menu_rules.hpp"
#include "core/time_text.hpp"

namespace quilby::server {

std::expected<std::optional<json>, HttpError> read_stored_setting(Db& db, const std::string& org_id,
                                                                  std::string_view outlet_id,
                                                                  std::string_view key) {
    auto row =
        db.one("SELECT value FROM payment_settings WHERE org_id = ? AND outlet_id = ? AND key = ?",
               {org_id, outlet_id, key});
    if (!row) return internal(row.error());
    if (!*row) return std::optional<json>{};
    // The false argument makes the parser return a discarded value instead of throwing, so damaged
    // text is reported as nothing stored, not as an error.
    json v = json::parse((*row)->text(0), nullptr, false);
    if (v.is_discarded()) return std::optional<json>{};
    return std::optional<json>(std::move(v));
}

std::expected<void, HttpError> write_stored_setting(Db& db, const Services& s,
                                                    const std::string& org_id,
                                                    std::string_view outlet_id,
                                                    std::string_view key, const json& value) {
    // Replaces the stored value whole, without merging objects. The conflict clause needs the
    // three key columns to be unique together.
    auto r = db.run(
        "INSERT INTO payment_settings (org_id, outlet_id, key, value, updated_at) "
        "VALUES (?, ?, ?, ?, ?) ON CONFLICT (org_id, outlet_id, key) DO UPDATE "
        "SET value = excluded.value, updated_at = excluded.updated_at",
        {org_id, outlet_id, key, value.dump(), iso_utc(s.now())});
    if (!r) return internal(r.error());
    return {};
}

std::expected<void, HttpError> delete_stored_setting(Db& db, const std::string& org_id,
                                                     std::string_view outlet_id,
                                                     std::string_view key) {
    // Deleting a setting that is not stored matches no row and still succeeds.
    auto r = db.run("DELETE FROM payment_settings WHERE org_id = ? AND outlet_id = ? AND key = ?",
                    {org_id, outlet_id, key});
    if (!r) return internal(r.error());
    return {};
}

std::expected<void, HttpError> settings_save_allowed(Db& db, const Services& s, const Principal& p,
                                                     std::string_view surface) {
    // A failed lookup and a refusal are kept apart: the first passes its own error on, the second
    // becomes a forbidden answer. Approval is asked for only once the page rule has passed.
    auto allowed = screen_allowed(db, p, "settings");
    if (!allowed) return std::unexpected(allowed.error());
    if (!*allowed) return forbidden("Anda tidak punya akses mengubah pengaturan");
    return require_approval(db, s, p, surface);
}

std::expected<void, HttpError> owner_save_allowed(Db& db, const Services& s, const Principal& p,
                                                  std::string_view surface) {
    // The owner test stands in place of the page's menu rule, which is not consulted here;
    // approval is still required.
    if (!is_owner(p)) return forbidden("Hanya Owner yang dapat mengubah pengaturan ini");
    return require_approval(db, s, p, surface);
}

}  // namespace quilby::server
