// Setting up and removing the second sign-in factor of the signed-in user.
#include "api/api.hpp"
#include "api/attempts.hpp"
#include "auth/routes.hpp"
#include "auth/second_factor.hpp"
#include "core/crypto.hpp"
#include "core/totp.hpp"
#include "http/fields.hpp"

namespace quilby::server {
namespace {

constexpr int RECOVERY_CODES = 10;

// Percent-encodes every byte except letters, digits and the four marks tested below. The high half
// of the byte picks the first hex digit and the low half the second: ":" is 0x3A and becomes
// "%3A". Text in UTF-8 is escaped byte by byte.
std::string url_escape(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::expected<std::string, HttpError> code_of(Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    return text_field(*body, "code");
}

Outcome two_factor_status(Services& s, Exchange&, const Principal& p) {
    auto row = s.store.read(
        [&](Db& db) { return db.one("SELECT totp_enabled FROM users WHERE id = ?", {p.user_id}); });
    if (!row || !*row) return internal("user not readable");
    return Reply::of({{"enabled", (*row)->integer(0) != 0}});
}

// Stores a new key without switching the factor on, so sign-in goes on with the password alone
// until enable_two_factor has seen a working code. Calling it again before that replaces the key,
// and an authenticator set up with the earlier one no longer matches.
Outcome setup_two_factor(Services& s, Exchange&, const Principal& p) {
    const std::string secret = new_totp_secret();
    auto r = s.store.write([&](Db& db) -> std::expected<void, HttpError> {
        auto row = db.one("SELECT totp_enabled FROM users WHERE id = ?", {p.user_id});
        if (!row || !*row) return internal("user not readable");
        if ((*row)->integer(0) != 0) return conflict("2FA sudah aktif");
        // The last step goes back to 0 with the new key, so steps used under an old key do not
        // block its codes.
        auto u = db.run("UPDATE users SET totp_secret = ?, totp_last_step = 0 WHERE id = ?",
                        {s.secrets.seal(secret), p.user_id});
        if (!u) return internal(u.error());
        return {};
    });
    if (!r) return std::unexpected(r.error());
    const std::string label = url_escape("Quilby:" + (p.email.empty() ? p.name : p.email));
    // The key leaves the server in clear only in this answer; the store holds the sealed form.
    return Reply::of({{"secret", secret},
                      {"otpauth_url", "otpauth://totp/" + label + "?secret=" + secret +
                                          "&issuer=Quilby&algorithm=SHA1&digits=6&period=30"}});
}

// Switches the factor on once a code proves that the user's authenticator holds the stored key,
// and returns a fresh set of recovery codes.
Outcome enable_two_factor(Services& s, Exchange& ex, const Principal& p) {
    auto code = code_of(ex);
    if (!code) return std::unexpected(code.error());
    auto attempt = begin_attempt(s, "2fa:" + p.user_id, ex.remote);
    if (!attempt) return std::unexpected(attempt.error());
    std::vector<std::string> codes;
    for (int i = 0; i < RECOVERY_CODES; ++i) {
        const std::string raw = random_token(4);
        // The dash is only for reading. "ab12cd34" is shown as "ab12-cd34", but
        // normalise_recovery_code removes the dash again before the digest is taken, so either
        // spelling works later.
        codes.push_back(raw.substr(0, 4) + "-" + raw.substr(4));
    }
    auto r = s.store.write([&](Db& db) -> std::expected<void, HttpError> {
        auto row = db.one("SELECT totp_enabled, totp_secret FROM users WHERE id = ?", {p.user_id});
        if (!row || !*row) return internal("user not readable");
        if ((*row)->integer(0) != 0) return conflict("2FA sudah aktif");
        if ((*row)->null(1)) return unprocessable("Mulai setup 2FA dulu");
        // Acceptance also records the time step, so the code typed here cannot be used again for a
        // sign-in right afterwards.
        auto ok = accept_second_factor(db, s, p.user_id, *code);
        if (!ok) return internal(ok.error());
        if (!*ok) return unprocessable("Kode salah");
        // Old codes go before the new ones are added, so only the set returned below is valid.
        if (auto d = db.run("DELETE FROM recovery_codes WHERE user_id = ?", {p.user_id}); !d)
            return internal(d.error());
        // Only digests are stored; the readable codes cannot be shown again after this answer.
        for (const auto& c : codes)
            if (auto i = db.run("INSERT INTO recovery_codes (user_id, code_hash) VALUES (?, ?)",
                                {p.user_id, token_digest(normalise_recovery_code(c))});
                !i)
                return internal(i.error());
        auto u = db.run("UPDATE users SET totp_enabled = 1 WHERE id = ?", {p.user_id});
        if (!u) return internal(u.error());
        return {};
    });
    if (!r) {
        // A wrong code or a missing setup stays counted, while a conflict or a store failure is
        // taken back.
        if (r.error().status != 422) attempt->not_counted();
        return std::unexpected(r.error());
    }
    attempt->succeeded();
    return Reply::of({{"enabled", true}, {"recovery_codes", codes}});
}

// Being signed in is not enough to remove the factor: a current code is needed, and an unused
// recovery code will do if the authenticator is lost.
Outcome disable_two_factor(Services& s, Exchange& ex, const Principal& p) {
    auto code = code_of(ex);
    if (!code) return std::unexpected(code.error());
    auto attempt = begin_attempt(s, "2fa:" + p.user_id, ex.remote);
    if (!attempt) return std::unexpected(attempt.error());
    auto r = s.store.write([&](Db& db) -> std::expected<void, HttpError> {
        auto row = db.one("SELECT totp_enabled FROM users WHERE id = ?", {p.user_id});
        if (!row || !*row) return internal("user not readable");
        if ((*row)->integer(0) == 0) return conflict("2FA belum aktif");
        // Has to run before the deletes below, because it needs the key and the recovery codes
        // they remove.
        auto ok = accept_second_factor(db, s, p.user_id, *code);
        if (!ok) return internal(ok.error());
        if (!*ok) return unprocessable("Kode salah");
        // The key is cleared along with the flag, so switching the factor on again has to start
        // from setup_two_factor with a new key.
        auto u = db.run("UPDATE users SET totp_enabled = 0, totp_secret = NULL WHERE id = ?",
                        {p.user_id});
        if (!u) return internal(u.error());
        auto d = db.run("DELETE FROM recovery_codes WHERE user_id = ?", {p.user_id});
        if (!d) return internal(d.error());
        return {};
    });
    if (!r) {
        if (r.error().status != 422) attempt->not_counted();
        return std::unexpected(r.error());
    }
    attempt->succeeded();
    return Reply::of({{"enabled", false}});
}

}  // namespace

void register_two_factor_routes(Api& api) {
    api.authed({
        {http::verb::get, "/auth/2fa/status", two_factor_status},
        {http::verb::post, "/auth/2fa/setup", setup_two_factor},
        {http::verb::post, "/auth/2fa/enable", enable_two_factor},
        {http::verb::post, "/auth/2fa/disable", disable_two_factor},
    });
}

}  // namespace quilby::server
