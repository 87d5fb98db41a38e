// The signed-in user: profile, password change and the check of their own PIN; and the
// organisation's users as others see them.
#include <algorithm>

#include "api/api.hpp"
#include "api/attempts.hpp"
#include "api/menu_rules.hpp"
#include "api/sessions.hpp"
#include "api/user_view.hpp"
#include "auth/routes.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"

namespace quilby::server {

namespace {

// Asks for the kept text under the store's present watched count; on a miss it builds the profile
// and keeps it under the count that came back with that same read. A count fetched separately
// could belong to a later state than the text.
Outcome read_me(Services& s, Exchange&, const Principal& p) {
    if (auto kept = s.signed_in.profile(p.user_id, s.store.watched_count()))
        return Reply::of_text(std::move(*kept));
    auto [user, count] =
        s.store.read_to_keep([&](Db& db) { return user_view_text(db, p.user_id); });
    if (!user) return internal(user.error());
    // Keeping has to come before the reply, which moves the text out of *user. Without a count the
    // profile is still answered, just not kept.
    if (count) s.signed_in.keep_profile(p.user_id, *user, *count);
    return Reply::of_text(std::move(*user));
}

// The checks that need nothing but the body come first, so a malformed or too short password is
// refused before an attempt is begun or the database read.
Outcome change_password(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto current = secret_field(*body, "current_password");
    if (!current) return std::unexpected(current.error());
    auto fresh = secret_field(*body, "new_password");
    if (!fresh) return std::unexpected(fresh.error());
    if (fresh->size() < 8) return unprocessable("Password baru minimal 8 karakter");
    if (*fresh == *current)
        return unprocessable("Password baru tidak boleh sama dengan password lama");

    // The prefix keeps these attempts under another key than the same user's PIN checks, which use
    // "mypin:".
    auto attempt = begin_attempt(s, "password:" + p.user_id, ex.remote);
    if (!attempt) return std::unexpected(attempt.error());
    auto row = s.store.read([&](Db& db) {
        return db.one("SELECT password_hash FROM users WHERE id = ?", {p.user_id});
    });
    if (!row || !*row) {
        // A failed read says nothing about the password given, so it is taken out of the count.
        attempt->not_counted();
        return internal("user not readable");
    }
    // A user without a stored hash gets the same answer as a wrong password; the null test comes
    // first so that verify_secret is not handed an empty column.
    if ((*row)->null(0) || !verify_secret((*row)->text(0), *current))
        return unprocessable("Password lama salah");
    attempt->succeeded();
    // Hashed before the write begins, so the write callback holds just its database steps.
    auto hash = hash_secret(*fresh, s.config.test_mode);
    if (!hash) return internal(hash.error());
    // The new hash and the revoked sessions belong to one write: if either step fails, the request
    // fails and the live connections below are left alone.
    auto r = s.store.write([&](Db& db) -> Result<void> {
        auto u = db.run("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?",
                        {*hash, iso_utc(s.now()), p.user_id});
        if (!u) return fail(u.error());
        // Other devices sign in again with the new password.
        return revoke_other_sessions(db, s, p.user_id, p.session_id);
    });
    if (!r) return internal(r.error());
    // Runs after the write has succeeded. The caller's own session id goes along as the one to
    // spare, as it did for the stored sessions.
    s.hub.end_user_sessions(p.user_id, p.session_id);
    s.kitchen.end_user_sessions(p.user_id, p.session_id);
    return Reply::of({{"success", true}, {"message", "Password berhasil diganti"}});
}

Outcome verify_own_pin(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto pin = text_field(*body, "pin");
    if (!pin) return std::unexpected(pin.error());
    auto attempt = begin_attempt(s, "mypin:" + p.user_id, ex.remote);
    if (!attempt) return std::unexpected(attempt.error());
    auto row = s.store.read(
        [&](Db& db) { return db.one("SELECT pin_hash FROM users WHERE id = ?", {p.user_id}); });
    // The null test stands last because it needs a row to look at. Neither an unreadable user nor
    // a missing PIN is a wrong guess, so both leave the count alone.
    if (!row || !*row || (*row)->null(0)) {
        attempt->not_counted();
        if (!row || !*row) return internal("user not readable");
        return unprocessable("PIN belum diatur");
    }
    // The attempt is left unmarked here, neither succeeded nor taken out of the count.
    if (!verify_secret((*row)->text(0), *pin)) {
        HttpError e{422, "PIN salah"};
        e.extra = {{"valid", false}};
        return std::unexpected(e);
    }
    attempt->succeeded();
    return Reply::of({{"valid", true}});
}

// Contact details and sign-in times are for the people who manage staff; everyone else sees
// who is who.
bool sees_contacts(const Principal& p) {
    const auto& managers = manager_roles();
    return std::find(managers.begin(), managers.end(), p.role_key()) != managers.end() ||
           p.has_permission("employee.view") || p.has_permission("admin.all");
}

// What the caller may see is settled once, before the read, and holds for the whole list.
Outcome list_users(Services& s, Exchange&, const Principal& p) {
    const bool full = sees_contacts(p);
    auto users = s.store.read([&](Db& db) -> std::expected<json, HttpError> {
        auto rows = db.all(
            "SELECT u.id, (SELECT MAX(created_at) FROM sessions WHERE user_id = u.id) FROM users u "
            "WHERE u.org_id = ? ORDER BY u.name COLLATE NOCASE, u.id",
            {p.org_id});
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& row : *rows) {
            auto user = user_json(db, row.text(0));
            if (!user) return internal(user.error());
            // MAX over no sessions is NULL, so a user without a session row gets a null
            // last_login_at.
            if (full) {
                (*user)["last_login_at"] =
                    row.null(1) ? json(nullptr) : json(iso_utc(row.integer(1)));
                data.push_back(std::move(*user));
            } else {
                // Copies named fields instead of removing private ones, so a field added to
                // user_json later stays hidden here until it is listed.
                json brief;
                for (const char* key : {"id", "name", "role_name", "is_active"})
                    brief[key] = (*user)[key];
                data.push_back(std::move(brief));
            }
        }
        return json{{"data", std::move(data)}};
    });
    if (!users) return std::unexpected(users.error());
    return Reply::of(*users);
}

}  // namespace

void register_user_routes(Api& api) {
    api.authed({
        {http::verb::get, "/users", list_users},
        {http::verb::get, "/users/me", read_me},
        {http::verb::put, "/users/me/password", change_password},
        {http::verb::post, "/users/me/verify-pin", verify_own_pin},
    });
}

}  // namespace quilby::server
