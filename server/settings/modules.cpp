// The organisation's modules ("fnb" turns the food-service screens on), which the menu and
// the cashier follow; read back in every user's profile.
#include <algorithm>

#include "api/api.hpp"
#include "api/stored_settings.hpp"
#include "settings/routes.hpp"

namespace quilby::server {
namespace {

constexpr size_t MAX_MODULES = 20;

// Accepts 1 to 32 characters of a-z, 0-9 and underscore: "fnb" passes, "FnB" and the empty string
// do not.
bool is_module_name(const std::string& name) {
    return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Checks the list and drops repeats, keeping the order of first appearance: ["fnb","pos","fnb"]
// becomes ["fnb","pos"]. One bad name refuses the whole list, while an empty list is valid.
std::expected<json, HttpError> modules_of(const json& body) {
    const auto it = body.find("enabled_modules");
    if (it == body.end() || !it->is_array())
        return bad_request("enabled_modules harus berupa daftar");
    // Counted before repeats are dropped, so 21 copies of one name are refused too.
    if (it->size() > MAX_MODULES) return unprocessable("Terlalu banyak modul");
    json out = json::array();
    for (const auto& m : *it) {
        if (!m.is_string() || !is_module_name(m.get<std::string>()))
            return unprocessable("Nama modul tidak valid");
        if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    }
    return out;
}

Outcome save_modules(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto modules = modules_of(*body);
    if (!modules) return std::unexpected(modules.error());
    // The permission check runs inside the write, ahead of the update, so a refused user changes
    // nothing.
    auto saved = s.store.write([&](Db& db) -> std::expected<void, HttpError> {
        if (auto ok = owner_save_allowed(db, s, p, "settings.modules.save"); !ok) return ok;
        // The new list replaces the old one as JSON text; modules left out of the request are
        // gone.
        auto r = db.run("UPDATE organizations SET enabled_modules = ? WHERE id = ?",
                        {modules->dump(), p.org_id});
        if (!r) return internal(r.error());
        return {};
    });
    if (!saved) return std::unexpected(saved.error());
    return Reply::of({{"enabled_modules", *modules}});
}

}  // namespace

void register_module_routes(Api& api) {
    api.authed({
        {http::verb::put, "/settings/modules", save_modules},
    });
}

}  // namespace quilby::server
