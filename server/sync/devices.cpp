/*
 * Looks up one device row and turns it into a SyncDevice or an HTTP error, checking the id first,
 * then the store's answer, then the owner.
 */
#include "sync/devices.hpp"

namespace quilby::server {

std::expected<SyncDevice, HttpError> device_of(Db& db, const Principal& p,
                                               const std::string& device_id,
                                               UnknownDevice unknown) {
    if (device_id.empty()) return bad_request("device_id wajib diisi");
    // Selected by id alone, so a device of another organisation is found and told apart from an
    // unknown one by the check on org_id below.
    auto row = db.one(
        "SELECT id, org_id, device_name, device_type, app_version, registered_at, last_seen_at, "
        "last_push_hlc FROM sync_devices WHERE id = ?",
        {device_id});
    // The outer result is the store's own failure; the inner one is empty when no row has this id.
    if (!row) return internal(row.error());
    if (!*row) {
        if (unknown == UnknownDevice::not_found) return not_found("Perangkat tidak terdaftar");
        return forbidden("Perangkat tidak terdaftar");
    }
    const Row& r = **row;
    if (r.text(1) != p.org_id) return forbidden("Perangkat terdaftar di organisasi lain");
    // A NULL app_version or last_seen_at becomes JSON null, not an empty string.
    return SyncDevice{r.text(0),
                      r.text(1),
                      {{"device_id", r.text(0)},
                       {"device_name", r.text(2)},
                       {"device_type", r.text(3)},
                       {"app_version", r.null(4) ? nlohmann::json() : nlohmann::json(r.text(4))},
                       {"registered_at", r.text(5)},
                       {"last_seen_at", r.null(6) ? nlohmann::json() : nlohmann::json(r.text(6))},
                       {"last_push_hlc", r.integer(7)},
                       {"status", "active"}}};
}

}  // namespace quilby::server
