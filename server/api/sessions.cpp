/*
 * Creates, rotates and ends sign-in sessions, and resolves access tokens to users. start_session
 * adds a session row and issue_pair hangs one access and one refresh token on it; refresh_session
 * later trades a refresh token for a new pair in the same session. signed_in_by_digest is the
 * lookup behind principal_for_token. These functions run their statements on the Db they are given
 * and open no transaction, so the caller's transaction is what makes the multi-step changes
 * atomic.
 */
#include "api/sessions.hpp"

#include "api/user_view.hpp"
#include "core/crypto.hpp"

namespace quilby::server {
namespace {

// The raw tokens leave only through the returned pair, since the tables receive digests. The
// lifetime in seconds is rounded down: 90,500 ms is reported as 90, so a client is not told a
// longer life than the row has.
Result<TokenPair> issue_pair(Db& db, const Services& s, const std::string& session_id) {
    TokenPair pair{random_token(), random_token(), s.config.access_ttl_ms / 1000};
    const int64_t now = s.now();
    auto a =
        db.run("INSERT INTO access_tokens (token_hash, session_id, expires_at) VALUES (?, ?, ?)",
               {token_digest(pair.access_token), session_id, now + s.config.access_ttl_ms});
    if (!a) return fail(a.error());
    auto r =
        db.run("INSERT INTO refresh_tokens (token_hash, session_id, expires_at) VALUES (?, ?, ?)",
               {token_digest(pair.refresh_token), session_id, now + s.config.refresh_ttl_ms});
    if (!r) return fail(r.error());
    return pair;
}

}  // namespace

Result<TokenPair> start_session(Db& db, const Services& s, const std::string& user_id,
                                const std::string& org_id, const std::string& client) {
    const std::string session_id = random_uuid();
    auto r = db.run(
        "INSERT INTO sessions (id, user_id, org_id, client, created_at) VALUES (?, ?, ?, ?, ?)",
        {session_id, user_id, org_id, client, s.now()});
    if (!r) return fail(r.error());
    return issue_pair(db, s, session_id);
}

std::expected<std::optional<TokenPair>, HttpError> refresh_session(Db& db, const Services& s,
                                                                   std::string_view refresh_token) {
    const int64_t now = s.now();
    auto row = db.one(
        "SELECT r.session_id, r.expires_at, r.used_at, r.grace_until, x.revoked_at, u.is_active "
        "FROM refresh_tokens r JOIN sessions x ON x.id = r.session_id "
        "JOIN users u ON u.id = x.user_id WHERE r.token_hash = ?",
        {token_digest(refresh_token)});
    if (!row) return internal(row.error());
    if (!*row) return unauthorized("Refresh token tidak valid");
    const Row& t = **row;
    const std::string session_id = t.text(0);
    // These refusals come before the replay check, so an expired token, a revoked session or an
    // inactive user ends here without any write. A token whose expiry equals now is already
    // expired.
    if (!t.null(4) || t.integer(5) == 0 || t.integer(1) <= now)
        return unauthorized("Refresh token tidak valid");
    // A set used_at means the token was exchanged before. With grace_until at 1,500, a reuse at
    // 1,500 still gets a pair and one at 1,501 ends the session.
    if (!t.null(2)) {
        if (t.null(3) || t.integer(3) < now) {
            // A rotated token used again after its grace window: treat the session as stolen.
            // Answered as "no pair" so the revocation commits.
            auto r = db.run("UPDATE sessions SET revoked_at = ? WHERE id = ?", {now, session_id});
            if (!r) return internal(r.error());
            // Access token rows are removed, while refresh token rows stay; those are refused from
            // now on through revoked_at.
            auto a = db.run("DELETE FROM access_tokens WHERE session_id = ?", {session_id});
            if (!a) return internal(a.error());
            return std::optional<TokenPair>{};
        }
    } else {
        // Only the first use stamps the row. A reuse within the window skips this, so repeated
        // refreshes cannot push grace_until further out.
        auto used =
            db.run("UPDATE refresh_tokens SET used_at = ?, grace_until = ? WHERE token_hash = ?",
                   {now, now + s.config.refresh_grace_ms, token_digest(refresh_token)});
        if (!used) return internal(used.error());
    }
    auto pair = issue_pair(db, s, session_id);
    if (!pair) return internal(pair.error());
    return std::optional<TokenPair>(*pair);
}

Result<void> revoke_other_sessions(Db& db, const Services& s, const std::string& user_id,
                                   const std::string& keep_session) {
    // Sessions already revoked are left out, which keeps the time of their first revocation.
    auto r = db.run(
        "UPDATE sessions SET revoked_at = ? WHERE user_id = ? AND id <> ? AND revoked_at IS NULL",
        {s.now(), user_id, keep_session});
    if (!r) return fail(r.error());
    // Here the earlier revoked sessions are included, so every access token of the user outside
    // the kept session goes.
    auto a = db.run(
        "DELETE FROM access_tokens WHERE session_id IN "
        "(SELECT id FROM sessions WHERE user_id = ? AND id <> ?)",
        {user_id, keep_session});
    if (!a) return fail(a.error());
    return {};
}

std::expected<SignedIn, HttpError> signed_in_by_digest(Db& db, const Services& s,
                                                       const std::string& token_digest) {
    // The column order matters: the fields of SignedIn below are filled by position. COALESCE
    // turns a missing email into empty text. A token that is expired, revoked with its session or
    // owned by an inactive user gives no row, the same as an unknown one.
    auto row = db.one(
        "SELECT u.id, u.org_id, x.id, u.name, COALESCE(u.email, ''), u.role_name, u.permissions, "
        "a.expires_at FROM access_tokens a JOIN sessions x ON x.id = a.session_id "
        "JOIN users u ON u.id = x.user_id "
        "WHERE a.token_hash = ? AND a.expires_at > ? AND x.revoked_at IS NULL AND u.is_active = 1",
        {token_digest, s.now()});
    if (!row) return internal(row.error());
    if (!*row) return unauthorized();
    const Row& r = **row;
    SignedIn in{{r.text(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5), {}},
                r.integer(7)};
    // The column text is handed over wrapped as a JSON string value; it is not parsed at this
    // point.
    in.principal.permissions = parse_permissions(json(r.text(6)));
    return in;
}

std::expected<Principal, HttpError> principal_for_token(Db& db, const Services& s,
                                                        std::string_view access_token) {
    auto in = signed_in_by_digest(db, s, token_digest(access_token));
    if (!in) return std::unexpected(in.error());
    return std::move(in->principal);
}

std::expected<json, HttpError> sign_in_answer(Db& db, const TokenPair& tokens,
                                              const std::string& user_id) {
    // The profile is read through the same Db, so inside a sign-in transaction it also sees rows
    // that transaction has written.
    auto user = user_json(db, user_id);
    if (!user) return internal(user.error());
    return json{{"access_token", tokens.access_token},
                {"refresh_token", tokens.refresh_token},
                {"token_type", "Bearer"},
                {"expires_in", tokens.expires_in_s},
                {"user", *user}};
}

}  // namespace quilby::server
