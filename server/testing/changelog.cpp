// Test-only control of the change log the service publishes: any JSON object in place of the
// built-in one, until it is taken back. Registered only when the server runs with its test flag.
#include "api/settings_kv.hpp"
#include "testing/routes.hpp"

namespace quilby::server {
namespace {

Outcome publish_changelog(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    if (auto r = set_server_setting(s, "changelog", body->dump()); !r) return internal(r.error());
    return Reply::of({{"ok", true}});
}

Outcome restore_changelog(Services& s, Exchange&) {
    auto r = s.store.write([](Db& db) -> Result<int64_t> {
        return db.run("DELETE FROM server_settings WHERE key = 'changelog'");
    });
    if (!r) return internal(r.error());
    return Reply::of({{"ok", true}});
}

}  // namespace

void register_changelog_test_routes(Api& api) {
    api.open({
        {http::verb::post, "/test/changelog", publish_changelog},
        {http::verb::delete_, "/test/changelog", restore_changelog},
    });
}

}  // namespace quilby::server
