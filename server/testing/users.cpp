// Test-only control of the demo users' rights: a user's stored permissions, set as given, so
// pages can be seen by users the seed does not have. Registered only when the server runs
// with its test flag.
#include "api/api.hpp"
#include "http/fields.hpp"
#include "testing/routes.hpp"

namespace quilby::server {

namespace {

// {"email", "permissions": [...]}
Outcome set_permissions(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto email = text_field(*body, "email");
    if (!email) return std::unexpected(email.error());
    const auto list = body->find("permissions");
    if (list == body->end() || !list->is_array()) return bad_request("permissions harus daftar");
    for (const auto& p : *list)
        if (!p.is_string()) return bad_request("permissions harus daftar teks");
    auto changed = s.store.write([&](Db& db) -> std::expected<int64_t, HttpError> {
        auto r = db.run("UPDATE users SET permissions = ? WHERE email = ?", {list->dump(), *email});
        if (!r) return internal(r.error());
        return *r;
    });
    if (!changed) return std::unexpected(changed.error());
    if (*changed == 0) return not_found("Pengguna tidak ditemukan");
    return Reply::of({{"email", *email}, {"permissions", *list}});
}

}  // namespace

void register_users_test_routes(Api& api) {
    api.open({
        {http::verb::post, "/test/users/permissions", set_permissions},
    });
}

}  // namespace quilby::server
