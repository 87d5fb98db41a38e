/*
 * Reads and upserts rows of server_settings, each call in its own store read or write.
 */
#include "api/settings_kv.hpp"

namespace quilby::server {

bool otp_enabled(Services& s) {
    auto row = s.store.read([](Db& db) {
        return db.one("SELECT value FROM server_settings WHERE key = 'otp_enabled'");
    });
    // Without a stored row the switch is off, and only the exact text "1" turns it on.
    return row && *row && (*row)->text(0) == "1";
}

Result<void> set_server_setting(Services& s, const std::string& key, const std::string& value) {
    return s.store.write([&](Db& db) -> Result<void> {
        // The upsert relies on key being unique in the table.
        auto r = db.run(
            "INSERT INTO server_settings (key, value) VALUES (?, ?) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
            {key, value});
        if (!r) return fail(r.error());
        return {};
    });
}

}  // namespace quilby::server
