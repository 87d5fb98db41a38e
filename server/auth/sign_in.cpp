// Sign-in: e-mail and password (with the second step), PIN under the organisation code,
// token refresh and sign-out.
#include <algorithm>
#include <cctype>

#include "api/api.hpp"
#include "api/attempts.hpp"
#include "api/sessions.hpp"
#include "auth/routes.hpp"
#include "auth/second_factor.hpp"
#include "core/crypto.hpp"
#include "http/fields.hpp"

namespace quilby::server {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool six_digits(const std::string& pin) {
    return pin.size() == 6 &&
           std::all_of(pin.begin(), pin.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The last step shared by password and PIN sign-in: opens a session and builds the answer from it
// in one write. Callers must have checked the credentials already, since nothing is verified here.
Outcome signed_in(Services& s, const std::string& user_id, const std::string& org_id,
                  const std::string& client) {
    auto answer = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto tokens = start_session(db, s, user_id, org_id, client);
        if (!tokens) return internal(tokens.error());
        return sign_in_answer(db, *tokens, user_id);
    });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer);
}

// Checks the password and then either signs in directly or, for a user with a second factor, hands
// out a pending token that verify_two_factor exchanges for a session.
Outcome login(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto email = text_field(*body, "email");
    if (!email) return std::unexpected(email.error());
    auto password = secret_field(*body, "password");
    if (!password) return std::unexpected(password.error());
    auto client = optional_text(*body, "client");
    if (!client) return std::unexpected(client.error());

    // Begun before the password is looked at, so a blocked caller never reaches the hash check.
    // The key is lowered so that different spellings of one address share a count.
    auto attempt = begin_attempt(s, "login:" + lower(*email), ex.remote);
    if (!attempt) return std::unexpected(attempt.error());
    auto user = s.store.read([&](Db& db) {
        return db.one(
            "SELECT id, org_id, password_hash, totp_enabled FROM users "
            "WHERE email = ? AND is_active = 1",
            {*email});
    });
    if (!user) {
        // A store failure says nothing about the password, so it must not use up one of the user's
        // tries.
        attempt->not_counted();
        return internal(user.error());
    }
    // A user without a password hash is treated like an unknown address.
    const bool known = user->has_value() && !(*user)->null(2);
    // verify_secret stands first on purpose. With known in front, an unknown address would skip
    // the hash and answer noticeably faster, which would tell it apart from a wrong password. The
    // message below is the same for both, too.
    const bool good = verify_secret(known ? (*user)->text(2) : s.dummy_hash, *password) && known;
    if (!good) return unprocessable("Email atau password salah");
    attempt->succeeded();
    const Row& u = **user;
    // No session exists yet at this point. Only the digest of the pending token is stored, so the
    // token itself exists just in this answer, and the client name is kept with it for the session
    // opened later.
    if (u.integer(3) != 0) {
        const std::string pending = random_token();
        auto stored = s.store.write([&](Db& db) -> Result<int64_t> {
            return db.run(
                "INSERT INTO pending_logins (token_hash, user_id, client, expires_at) VALUES (?, "
                "?, ?, ?)",
                {token_digest(pending), u.text(0), client->value_or(""),
                 s.now() + s.config.pending_login_ttl_ms});
        });
        if (!stored) return internal(stored.error());
        return Reply::of({{"two_factor_required", true}, {"pending_token", pending}});
    }
    return signed_in(s, u.text(0), u.text(1), client->value_or(""));
}

// Second half of login. The pending token shows that the password was right, and the code is then
// checked and both are used up in the write that opens the session.
Outcome verify_two_factor(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto pending = text_field(*body, "pending_token");
    if (!pending) return std::unexpected(pending.error());
    auto code = text_field(*body, "code");
    if (!code) return std::unexpected(code.error());

    // This read comes before the attempt because the attempt is counted per user, and only the
    // pending row says who that is.
    auto login_row = s.store.read([&](Db& db) {
        return db.one(
            "SELECT p.user_id, u.org_id, p.client FROM pending_logins p JOIN users u ON u.id = "
            "p.user_id "
            "WHERE p.token_hash = ? AND p.used_at IS NULL AND p.expires_at > ? AND u.is_active = 1",
            {token_digest(*pending), s.now()});
    });
    if (!login_row) return internal(login_row.error());
    // Not a 401: that would make the page try a token refresh.
    if (!*login_row) return unprocessable("Sesi verifikasi sudah berakhir, silakan login ulang");
    const std::string user_id = (*login_row)->text(0), org_id = (*login_row)->text(1),
                      client = (*login_row)->text(2);
    // The same key is used when the factor is switched on or off, so wrong codes there and here
    // add up to one count.
    auto attempt = begin_attempt(s, "2fa:" + user_id, ex.remote);
    if (!attempt) return std::unexpected(attempt.error());

    auto answer = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto accepted = accept_second_factor(db, s, user_id, *code);
        if (!accepted) return internal(accepted.error());
        if (!*accepted) return unprocessable("Kode 2FA salah");
        // The pending row was read outside this write, so another request may have used it since.
        // The condition on used_at lets one request change the row; a later one changes none and
        // is refused.
        auto used =
            db.run("UPDATE pending_logins SET used_at = ? WHERE token_hash = ? AND used_at IS NULL",
                   {s.now(), token_digest(*pending)});
        if (!used) return internal(used.error());
        if (*used != 1) return unprocessable("Sesi verifikasi sudah berakhir, silakan login ulang");
        auto tokens = start_session(db, s, user_id, org_id, client);
        if (!tokens) return internal(tokens.error());
        return sign_in_answer(db, *tokens, user_id);
    });
    if (!answer) {
        // A 422 is the user's own wrong code or ended login and stays counted; other errors are
        // the server's and are taken back.
        if (answer.error().status != 422) attempt->not_counted();
        return std::unexpected(answer.error());
    }
    attempt->succeeded();
    return Reply::of(*answer);
}

// The page's installation hash: a random UUID, or random digits where it has none.
std::string device_hash_of(const json& body) {
    const auto it = body.find("device_hash");
    // A missing or malformed hash is not an error: the result is empty and the PIN tries are then
    // counted by address alone.
    if (it == body.end() || !it->is_string()) return {};
    const std::string& hash = it->get_ref<const std::string&>();
    if (hash.empty() || hash.size() > 64) return {};
    // Allowing just letters, digits and dashes keeps "@" and "#", the separators of the throttle
    // key, out of the value.
    for (const unsigned char c : hash)
        if (!std::isalnum(c) && c != '-') return {};
    return hash;
}

// Signs in with an organisation code and a PIN. No user is named, so the PIN is compared with the
// hash of every active user of that organisation who has one.
Outcome login_with_pin(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto slug = text_field(*body, "org_slug");
    if (!slug) return std::unexpected(slug.error());
    auto pin = text_field(*body, "pin");
    if (!pin) return std::unexpected(pin.error());
    // Checked before the attempt begins, so a PIN of the wrong shape does not count as a try.
    if (!six_digits(*pin)) return unprocessable("PIN harus 6 digit");

    // Each till counts its own wrong PINs (by address, and by its installation when it says
    // which), so one till locks only itself; the organisation's own limit is far above one
    // till's, and the address limit keeps one place from reaching it alone.
    const std::string code = lower(*slug);
    // For the code "kopi-kita" and device "ab12", the first key below is "pin:kopi-kita@" followed
    // by the remote address and "#ab12"; without a device the "#" part is left out.
    const std::string device = device_hash_of(*body);
    const auto& policy = s.throttle.policy();
    auto attempt =
        begin_attempt(s, {{"pin:" + code + "@" + ex.remote + (device.empty() ? "" : "#" + device),
                           policy.account_limit, true},
                          {"pinorg:" + code, policy.organisation_limit, false},
                          address_key(s, ex.remote)});
    if (!attempt) return std::unexpected(attempt.error());
    // The fixed order decides who is signed in if a PIN fits two users: the one created first,
    // with the id settling ties.
    auto candidates = s.store.read([&](Db& db) {
        return db.all(
            "SELECT u.id, u.org_id, u.pin_hash FROM users u JOIN organizations o ON o.id = "
            "u.org_id "
            "WHERE o.slug = ? AND u.is_active = 1 AND u.pin_hash IS NOT NULL ORDER BY "
            "u.created_at, u.id",
            {code});
    });
    if (!candidates) {
        attempt->not_counted();
        return internal(candidates.error());
    }
    // Points into candidates, which therefore has to outlive its use in the final call.
    const Row* match = nullptr;
    for (const auto& c : *candidates)
        if (!match && verify_secret(c.text(2), *pin)) match = &c;
    // Without candidates the loop does no hashing at all, so one check against the dummy hash is
    // made to keep an unknown organisation code from answering at once.
    if (candidates->empty()) (void)verify_secret(s.dummy_hash, *pin);
    if (!match) return unprocessable("Kode organisasi atau PIN salah");
    attempt->succeeded();
    return signed_in(s, match->text(0), match->text(1), "pin");
}

// Three outcomes: an error is passed on, an empty result means the token had been used before, and
// a pair replaces the old tokens at the client.
Outcome refresh(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto token = text_field(*body, "refresh_token");
    if (!token) return std::unexpected(token.error());
    auto pair = s.store.write([&](Db& db) { return refresh_session(db, s, *token); });
    if (!pair) return std::unexpected(pair.error());
    if (!*pair) {
        // A replay ended the session: so do its open sockets.
        auto session = s.store.read([&](Db& db) {
            // The caller sent nothing but the token, so the session is found through its digest.
            return db.one("SELECT session_id FROM refresh_tokens WHERE token_hash = ?",
                          {token_digest(*token)});
        });
        // If this lookup fails, the sockets are left alone and the client still gets the same
        // refusal.
        if (session && *session) {
            s.hub.end_session((*session)->text(0));
            s.kitchen.end_session((*session)->text(0));
        }
        return unauthorized("Refresh token sudah dipakai");
    }
    return Reply::of({{"access_token", (*pair)->access_token},
                      {"refresh_token", (*pair)->refresh_token},
                      {"token_type", "Bearer"},
                      {"expires_in", (*pair)->expires_in_s}});
}

// Marks the session revoked and removes its access tokens in one write. The sockets are closed
// only after that has succeeded; on a store error they stay open and the client is told of the
// failure.
Outcome logout(Services& s, Exchange&, const Principal& p) {
    auto r = s.store.write([&](Db& db) -> Result<int64_t> {
        auto a = db.run("UPDATE sessions SET revoked_at = ? WHERE id = ?", {s.now(), p.session_id});
        if (!a) return a;
        return db.run("DELETE FROM access_tokens WHERE session_id = ?", {p.session_id});
    });
    if (!r) return internal(r.error());
    s.hub.end_session(p.session_id);
    s.kitchen.end_session(p.session_id);
    return Reply::of({{"success", true}});
}

}  // namespace

// Refresh is among the open routes because it works from the refresh token in the body. Logout
// needs the Principal to know which session to end.
void register_sign_in_routes(Api& api) {
    api.open({
        {http::verb::post, "/auth/login", login},
        {http::verb::post, "/auth/2fa/verify", verify_two_factor},
        {http::verb::post, "/auth/login/pin", login_with_pin},
        {http::verb::post, "/auth/refresh", refresh},
    });
    api.authed({
        {http::verb::post, "/auth/logout", logout},
    });
}

}  // namespace quilby::server
