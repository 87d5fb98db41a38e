#include "api/user_view.hpp"

#include "api/principal.hpp"

namespace quilby::server {

using json = nlohmann::json;

Result<json> user_json(Db& db, const std::string& user_id) {
    auto row = db.one(
        "SELECT u.id, u.org_id, u.name, u.email, u.phone, u.role_name, u.permissions, u.is_active, "
        "u.pin_hash IS NOT NULL, u.totp_enabled, u.created_at, o.name, o.slug, o.industry_type, "
        "o.enabled_modules, (SELECT json_group_array(outlet_id) FROM (SELECT outlet_id FROM "
        "user_outlets "
        "WHERE user_id = u.id ORDER BY outlet_id)) FROM users u JOIN organizations o ON o.id = "
        "u.org_id "
        "WHERE u.id = ?",
        {user_id});
    if (!row) return fail(row.error());
    if (!*row) return fail("user not found");
    const Row& r = **row;
    json outlet_ids = json::parse(r.text(15), nullptr, false);
    if (!outlet_ids.is_array()) outlet_ids = json::array();
    json modules = json::parse(r.text(14), nullptr, false);
    if (!modules.is_array()) modules = json::array();
    return json{{"id", r.text(0)},
                {"org_id", r.text(1)},
                {"name", r.text(2)},
                {"email", r.null(3) ? json(nullptr) : json(r.text(3))},
                {"phone", r.text(4)},
                {"role_name", r.text(5)},
                {"permissions", parse_permissions(json(r.text(6)))},
                {"is_active", r.integer(7) != 0},
                {"has_pin", r.integer(8) != 0},
                {"two_factor_enabled", r.integer(9) != 0},
                {"created_at", r.text(10)},
                {"org_name", r.text(11)},
                {"org_slug", r.text(12)},
                {"industry_type", r.text(13)},
                {"enabled_modules", modules},
                {"outlet_ids", outlet_ids}};
}

}  // namespace quilby::server
