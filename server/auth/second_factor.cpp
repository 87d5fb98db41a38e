/*
 * Decides whether a second-factor code is accepted and records its use in the same call, so a code
 * that has passed once fails the next time. The code is tried as a TOTP code first, and as a
 * recovery code only when no time step matches. Sealing the stored keys is a separate pass that
 * picks up only rows still in clear, so it can be repeated.
 */
#include "auth/second_factor.hpp"

#include <cctype>

#include "core/crypto.hpp"
#include "core/totp.hpp"

namespace quilby::server {

std::string normalise_recovery_code(const std::string& code) {
    std::string out;
    for (const unsigned char c : code)
        if (std::isalnum(c)) out.push_back(static_cast<char>(std::tolower(c)));
    return out;
}

Result<bool> accept_second_factor(Db& db, const Services& s, const std::string& user_id,
                                  const std::string& code) {
    auto user = db.one("SELECT totp_secret, totp_last_step FROM users WHERE id = ?", {user_id});
    if (!user) return fail(user.error());
    if (!*user || (*user)->null(0)) return false;
    const auto secret = s.secrets.unseal((*user)->text(0));
    if (const auto step = secret ? totp_match(*secret, code, s.now()) : std::nullopt) {
        // Steps only move forward: after step 100 was used, a match on 100 or 99 is refused.
        if (*step <= (*user)->integer(1)) return false;  // that code was already used
        auto r = db.run("UPDATE users SET totp_last_step = ? WHERE id = ?", {*step, user_id});
        if (!r) return fail(r.error());
        return true;
    }
    const std::string normal = normalise_recovery_code(code);
    if (normal.size() < 8) return false;
    // The update is also the check: one changed row means the code existed and was unused, none
    // means it was wrong or spent.
    auto used = db.run(
        "UPDATE recovery_codes SET used_at = ? WHERE user_id = ? AND code_hash = ? AND used_at IS "
        "NULL",
        {s.now(), user_id, token_digest(normal)});
    if (!used) return fail(used.error());
    return *used == 1;
}

Result<void> seal_stored_secrets(Store& store, const SecretBox& box) {
    return store.write([&](Db& db) -> Result<void> {
        auto rows = db.all(
            "SELECT id, totp_secret FROM users WHERE totp_secret IS NOT NULL AND totp_secret NOT "
            "LIKE 'sealed:%'");
        if (!rows) return fail(rows.error());
        for (const auto& r : *rows)
            if (auto u = db.run("UPDATE users SET totp_secret = ? WHERE id = ?",
                                {box.seal(r.text(1)), r.text(0)});
                !u)
                return fail(u.error());
        return {};
    });
}

}  // namespace quilby::server
