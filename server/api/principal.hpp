#pragma once
// The signed-in user behind a request, and the role rules the pages apply, kept here so
// every family enforces the same ones.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace quilby::server {

struct Principal {
    std::string user_id;
    std::string org_id;
    std::string session_id;
    std::string name;
    std::string email;
    std::string role_name;
    std::vector<std::string> permissions;

    bool has_permission(std::string_view key) const;
    // Trimmed, lower-cased role name, as the menu compares it.
    std::string role_key() const;
};

// Permissions stored as a JSON list (or its text); members that are not text are ignored.
std::vector<std::string> parse_permissions(const nlohmann::json& value);

// "owner" or "admin", or "admin.all" / "report.view_all".
bool can_view_all_outlets(const Principal& p);
// "Owner", "Manager", "Admin", "HR" as written, or "admin.all".
bool approval_exempt(const Principal& p);
// Who may decide remote approval requests and verify with their own PIN.
bool is_approver_role(std::string_view role_name);
// MANAGER_ROLES (lower-cased comparison), or "admin.all".
bool is_manager(const Principal& p);
// The role name exactly "Owner": the owner's own settings (modules, owner PIN, complimentary).
bool is_owner(const Principal& p);

}  // namespace quilby::server
