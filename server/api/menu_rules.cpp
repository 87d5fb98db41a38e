/*
 * Decides whether a user may open a screen from rules parsed once out of built-in JSON.
 * `require_screen` asks `screen_allowed`, which finds the rule, reads the organisation's modules
 * from the database and leaves the verdict to `menu_rule_allows`, which needs no database. Failed
 * reads travel up as errors, apart from a plain "not allowed".
 */
#include "api/menu_rules.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace quilby::config {
// `extern` matters: a namespace-level const is otherwise private to its own source file and would
// not link to the definition elsewhere.
extern const std::string_view MENU_RULES_JSON;
}

namespace quilby::server {
namespace {

using json = nlohmann::json;

struct MenuRules {
    std::vector<std::string> manager_roles;
    std::vector<std::string> hr_admin_roles;
    std::vector<ScreenRule> screens;
};

// A missing key and an empty list differ: a rule with neither key shows the screen, while an empty
// `roles` list matches nobody.
std::optional<std::vector<std::string>> texts(const json& entry, const char* key) {
    if (!entry.contains(key)) return std::nullopt;
    return entry.at(key).get<std::vector<std::string>>();
}

// The static is filled on the first call, once even with several threads, and not changed
// afterwards, so references and pointers into it stay valid while the program runs.
const MenuRules& rules() {
    // Built in at build time: a file that does not read is a build fault, found by the first
    // test that asks.
    static const MenuRules loaded = [] {
        try {
            const json doc = json::parse(config::MENU_RULES_JSON);
            MenuRules r{doc.at("manager_roles").get<std::vector<std::string>>(),
                        doc.at("hr_admin_roles").get<std::vector<std::string>>(),
                        {}};
            for (const auto& s : doc.at("screens")) {
                r.screens.push_back(
                    {s.at("id").get<std::string>(), texts(s, "roles"), texts(s, "permissions"),
                     s.contains("module") ? std::optional(s.at("module").get<std::string>())
                                          : std::nullopt});
            }
            return r;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "config/menu_rules.json: %s\n", e.what());
            std::abort();
        }
    }();
    return loaded;
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

const std::vector<std::string>& manager_roles() { return rules().manager_roles; }
const std::vector<std::string>& hr_admin_roles() { return rules().hr_admin_roles; }

// Points into the loaded rules, so the caller must not free it. Should an id occur twice, the
// first entry counts.
const ScreenRule* screen_rule(std::string_view screen) {
    for (const auto& r : rules().screens)
        if (r.id == screen) return &r;
    return nullptr;
}

bool menu_rule_allows(const ScreenRule& rule, const Principal& p,
                      const std::optional<std::vector<std::string>>& modules) {
    // Tested before "admin.all", so even that permission does not open a screen whose module is
    // switched off.
    if (rule.module && modules && !contains(*modules, *rule.module)) return false;
    if (p.has_permission("admin.all")) return true;
    if (rule.permissions)
        for (const auto& key : *rule.permissions)
            if (p.has_permission(key)) return true;
    if (!rule.roles && !rule.permissions) return true;
    // Reached with permissions listed but none held: without `roles` the answer is no, otherwise
    // the role can still let the user in.
    return rule.roles && contains(*rule.roles, p.role_key());
}

std::expected<std::optional<std::vector<std::string>>, HttpError> organisation_modules(
    Db& db, const std::string& org_id) {
    auto row = db.one("SELECT enabled_modules FROM organizations WHERE id = ?", {org_id});
    if (!row) return internal(row.error());
    // No list means that no module hides anything, and an unknown organisation or a NULL column
    // counts as that. A stored [] is a list, and hides each screen that names a module.
    if (!*row || (*row)->null(0)) return std::nullopt;
    // With exceptions off, text that is not JSON gives a discarded value, which fails the array
    // test and also counts as no list.
    const json list = json::parse((*row)->text(0), nullptr, false);
    if (!list.is_array()) return std::nullopt;
    std::vector<std::string> modules;
    for (const auto& m : list)
        if (m.is_string()) modules.push_back(m.get<std::string>());
    return modules;
}

std::expected<bool, HttpError> screen_allowed(Db& db, const Principal& p, std::string_view screen) {
    const ScreenRule* rule = screen_rule(screen);
    // Settled before the database is read.
    if (!rule) return false;
    auto modules = organisation_modules(db, p.org_id);
    if (!modules) return std::unexpected(modules.error());
    return menu_rule_allows(*rule, p, *modules);
}

std::expected<void, HttpError> require_screen(Db& db, const Principal& p, std::string_view screen,
                                              std::string refusal) {
    auto allowed = screen_allowed(db, p, screen);
    // A failed read keeps its own status; only a clear no becomes the 403.
    if (!allowed) return std::unexpected(allowed.error());
    if (!*allowed) return forbidden(std::move(refusal));
    return {};
}

}  // namespace quilby::server
