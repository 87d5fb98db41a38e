/*
 * Answers role and permission questions about the signed-in user from the strings held in
 * Principal. The checks differ in how they compare the role: some go through role_key, which trims
 * and lower-cases, while others keep the stored spelling, so " owner " passes can_view_all_outlets
 * but not is_owner. Nothing here changes the Principal.
 */
#include "api/principal.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "api/menu_rules.hpp"
#include "http/fields.hpp"

namespace quilby::server {

bool Principal::has_permission(std::string_view key) const {
    return std::find(permissions.begin(), permissions.end(), key) != permissions.end();
}

std::string Principal::role_key() const {
    std::string r = trim(role_name);
    // The unsigned char parameter matters: tolower on a negative char is undefined.
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return std::tolower(c); });
    return r;
}

std::vector<std::string> parse_permissions(const nlohmann::json& value) {
    nlohmann::json list = value;
    // The false argument turns parse exceptions off: bad text gives a discarded value, which is
    // not an array, so it ends as an empty list.
    if (value.is_string()) list = nlohmann::json::parse(value.get<std::string>(), nullptr, false);
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const auto& item : list)
        if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

bool can_view_all_outlets(const Principal& p) {
    const auto role = p.role_key();
    return role == "owner" || role == "admin" || p.has_permission("admin.all") ||
           p.has_permission("report.view_all");
}

bool approval_exempt(const Principal& p) {
    static constexpr std::array<std::string_view, 4> roles{"Owner", "Manager", "Admin", "HR"};
    const std::string role = trim(p.role_name);
    return std::find(roles.begin(), roles.end(), role) != roles.end() ||
           p.has_permission("admin.all");
}

bool is_approver_role(std::string_view role_name) {
    const std::string role = trim(role_name);
    return role == "Owner" || role == "Manager";
}

bool is_manager(const Principal& p) {
    const auto& roles = manager_roles();
    return std::find(roles.begin(), roles.end(), p.role_key()) != roles.end() ||
           p.has_permission("admin.all");
}

bool is_owner(const Principal& p) { return p.role_name == "Owner"; }

}  // namespace quilby::server
