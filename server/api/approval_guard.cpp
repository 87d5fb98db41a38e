/*
 * Lets a guarded action through for an exempt role or against one stored grant, which is then
 * marked as used. record_grant adds rows to approval_grants, and use_grant finds them again by
 * user, organisation and surface, so all three must match.
 */
#include "api/approval_guard.hpp"

#include "core/crypto.hpp"

namespace quilby::server {

std::expected<void, HttpError> require_approval(Db& db, const Services& s, const Principal& p,
                                                std::string_view surface) {
    if (approval_exempt(p)) return {};
    return use_grant(db, s, p, surface);
}

std::expected<void, HttpError> use_grant(Db& db, const Services& s, const Principal& p,
                                         std::string_view surface) {
    const int64_t now = s.now();
    // The oldest live grant goes first, and one row pays for one action. A grant whose expires_at
    // equals now no longer counts.
    auto grant = db.one(
        "SELECT id FROM approval_grants WHERE user_id = ? AND org_id = ? AND surface = ? "
        "AND consumed_at IS NULL AND expires_at > ? ORDER BY created_at LIMIT 1",
        {p.user_id, p.org_id, surface, now});
    if (!grant) return internal(grant.error());
    if (!*grant) {
        HttpError e{403, "Aksi ini butuh persetujuan Owner / Manager"};
        e.extra = {{"approval_required", true}, {"surface", surface}};
        return std::unexpected(e);
    }
    auto used =
        db.run("UPDATE approval_grants SET consumed_at = ? WHERE id = ?", {now, (*grant)->text(0)});
    if (!used) return internal(used.error());
    return {};
}

Result<void> record_grant(Db& db, const Services& s, const std::string& org_id,
                          const std::string& user_id, std::string_view surface,
                          std::string_view source, const std::string& request_id, int64_t ttl_ms) {
    const int64_t now = s.now();
    // Each call adds a grant of its own, so two calls allow two actions. With now at 1000000 and
    // ttl_ms at 300000, the last usable millisecond is 1299999.
    auto r = db.run(
        "INSERT INTO approval_grants (id, org_id, user_id, surface, source, request_id, "
        "expires_at, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {random_uuid(), org_id, user_id, surface, source,
         request_id.empty() ? SqlValue(nullptr) : SqlValue(request_id), now + ttl_ms, now});
    if (!r) return fail(r.error());
    return {};
}

}  // namespace quilby::server
