// Small requests of the shell: health, the desktop update manifest and the change log.
#include "api/api.hpp"
#include "core/time_text.hpp"
#include "system/routes.hpp"

namespace quilby::server {

namespace seed {
extern const std::string_view CHANGELOG_JSON;
}

namespace {

Outcome health(Services& s, Exchange&) {
    return Reply::of({{"status", "ok"}, {"time", iso_utc(s.now())}});
}

Outcome desktop_update(Services&, Exchange&) {
    return Reply::empty(204);  // no update on offer
}

// The built-in log, unless another has been published in its place (the test controls do).
Outcome changelog(Services& s, Exchange&, const Principal&) {
    auto published = s.store.read(
        [](Db& db) { return db.one("SELECT value FROM server_settings WHERE key = 'changelog'"); });
    if (!published) return internal(published.error());
    const json log =
        json::parse(*published ? std::string_view((*published)->text(0)) : seed::CHANGELOG_JSON,
                    nullptr, false);
    if (!log.is_object()) return internal("change log unreadable");
    return Reply::of(log);
}

}  // namespace

void register_shell_routes(Api& api) {
    api.root({
        {http::verb::get, "/health", health},
        {http::verb::get, "/download/desktop/latest.json", desktop_update},
    });
    api.authed({
        {http::verb::get, "/changelog", changelog},
    });
}

}  // namespace quilby::server
