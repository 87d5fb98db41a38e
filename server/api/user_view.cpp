#include "api/user_view.hpp"

namespace quilby::server {

using json = nlohmann::json;

namespace {

// Stored lists that are not lists answer []; members of the permissions that are not texts are
// left out. Booleans are json('true') or json('false'); a subquery loses the JSON subtype, so
// its list is wrapped in json() again.
constexpr std::string_view USER_VIEW_SQL =
    "SELECT json_object("
    "'created_at', u.created_at, "
    "'email', u.email, "
    "'enabled_modules', json(COALESCE(CASE WHEN json_valid(o.enabled_modules) THEN CASE "
    "json_type(o.enabled_modules) WHEN 'array' THEN o.enabled_modules END END, '[]')), "
    "'has_pin', json(iif(u.pin_hash IS NULL, 'false', 'true')), "
    "'id', u.id, "
    "'industry_type', o.industry_type, "
    "'is_active', json(iif(u.is_active <> 0, 'true', 'false')), "
    "'name', u.name, "
    "'org_id', u.org_id, "
    "'org_name', o.name, "
    "'org_slug', o.slug, "
    "'outlet_ids', json((SELECT json_group_array(outlet_id) FROM (SELECT outlet_id FROM "
    "user_outlets WHERE user_id = u.id ORDER BY outlet_id))), "
    "'permissions', json((SELECT json_group_array(value) FROM json_each("
    "CASE WHEN json_valid(u.permissions) THEN CASE json_type(u.permissions) WHEN 'array' THEN "
    "u.permissions END END) WHERE type = 'text')), "
    "'phone', u.phone, "
    "'role_name', u.role_name, "
    "'two_factor_enabled', json(iif(u.totp_enabled <> 0, 'true', 'false'))) "
    "FROM users u JOIN organizations o ON o.id = u.org_id WHERE u.id = ?";

}  // namespace

Result<std::string> user_view_text(Db& db, const std::string& user_id) {
    auto row = db.one(USER_VIEW_SQL, {user_id});
    if (!row) return fail(row.error());
    if (!*row) return fail("user not found");
    return (*row)->text(0);
}

Result<json> user_json(Db& db, const std::string& user_id) {
    auto text = user_view_text(db, user_id);
    if (!text) return fail(text.error());
    return json::parse(*text);
}

}  // namespace quilby::server
