/*
 * Reads an organisation's stored WhatsApp setting to tell whether a sender is active, and writes
 * composed messages as outbox rows. The insert does not check the sender itself, so callers must
 * do that first.
 */
#include "api/whatsapp_sender.hpp"

#include "api/stored_settings.hpp"
#include "core/crypto.hpp"

namespace quilby::server {

// An error means the setting could not be read. A missing setting, one that is not an object, and
// one without a true "active" all give an empty optional.
std::expected<std::optional<std::string>, HttpError> active_whatsapp_sender(
    Db& db, const std::string& org_id) {
    auto stored = read_stored_setting(db, org_id, ORGANISATION_WIDE, WHATSAPP_SENDER_KEY);
    if (!stored) return std::unexpected(stored.error());
    if (!*stored || !(*stored)->is_object()) return std::optional<std::string>{};
    const json& v = **stored;
    if (!v.value("active", false)) return std::optional<std::string>{};
    // Fetched as json, not as a string, so a provider of another type falls back to "simulated"
    // instead of throwing.
    const json provider = v.value("provider", json("simulated"));
    return std::optional<std::string>(provider.is_string() ? provider.get<std::string>()
                                                           : "simulated");
}

std::expected<void, HttpError> require_whatsapp_sender(Db& db, const std::string& org_id) {
    auto sender = active_whatsapp_sender(db, org_id);
    if (!sender) return std::unexpected(sender.error());
    if (!*sender) return unprocessable("WhatsApp belum aktif untuk bisnis ini");
    return {};
}

std::expected<std::string, HttpError> queue_whatsapp(Db& db, const WhatsAppMessage& m,
                                                     const std::string& now_iso) {
    const std::string id = random_uuid();
    // Turns an absent optional into an empty SqlValue for the columns that may have none.
    auto opt = [](const std::optional<std::string>& v) { return v ? SqlValue(*v) : SqlValue(); };
    auto r = db.run(
        "INSERT INTO whatsapp_outbox (id, org_id, outlet_id, kind, customer_id, transaction_id, "
        "phone, message, status, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
        "'simulated', ?, ?)",
        {id, m.org_id, opt(m.outlet_id), m.kind, opt(m.customer_id), opt(m.transaction_id), m.phone,
         m.message, m.created_by, now_iso});
    if (!r) return internal(r.error());
    return id;
}

}  // namespace quilby::server
