#pragma once
// Who may use a screen, by the rule of its menu entry: the web interface's menu declares the
// rules and config/menu_rules.json carries them here, so the server refuses exactly what the
// menu hides. Families call `screen_allowed` with the screen id their pages open under.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/principal.hpp"
#include "http/exchange.hpp"
#include "store/db.hpp"

namespace quilby::server {

struct ScreenRule {
    std::string id;
    std::optional<std::vector<std::string>> roles;
    std::optional<std::vector<std::string>> permissions;
    std::optional<std::string> module;
};

// "owner", "manager", "hr", "admin" and "owner", "hr", "admin", compared with the trimmed,
// lower-cased role name.
const std::vector<std::string>& manager_roles();
const std::vector<std::string>& hr_admin_roles();

// The rule of a screen; none for an id the menu does not have.
const ScreenRule* screen_rule(std::string_view screen);

// The menu's test, in its order: a module the organisation lacks hides the screen (when the
// organisation has a module list at all); "admin.all" or any of the rule's permissions shows
// it; else the rule's roles decide, and a rule with neither roles nor permissions shows it.
bool menu_rule_allows(const ScreenRule& rule, const Principal& p,
                      const std::optional<std::vector<std::string>>& modules);

// The organisation's module list, when it keeps one.
std::expected<std::optional<std::vector<std::string>>, HttpError> organisation_modules(
    Db& db, const std::string& org_id);

// Whether the signed-in user may use the screen; an unknown screen is never allowed.
std::expected<bool, HttpError> screen_allowed(Db& db, const Principal& p, std::string_view screen);
// The same as a guard: a 403 with `refusal` when the screen is not allowed.
std::expected<void, HttpError> require_screen(Db& db, const Principal& p, std::string_view screen,
                                              std::string refusal);

}  // namespace quilby::server
