#pragma once
// Which "plugin:" commands the page may send: the capability names permissions, the permission
// manifests say what each permission contains, and resolving both gives the table of allowed
// command keys that every plugin command is checked against.
#include <compare>
#include <map>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace quilby::framework {

/** Where the calling page came from: our own embedded files, or anywhere else. */
enum class ExecutionContext { local, remote };

struct CommandKey {
    std::string command;  // "plugin:<group>|<command>"
    ExecutionContext context = ExecutionContext::local;
    auto operator<=>(const CommandKey&) const = default;
};

/** One permission that granted (or denied) a command key. */
struct CommandEntry {
    std::string permission;  // the manifest permission naming the command, e.g. "fs:read-all"
    std::string granted_by;  // the capability's own permission it was reached through
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
};

struct ScopeEntry {
    nlohmann::json value;  // e.g. {"path": "$DOWNLOAD/**"}
    std::string permission;
};

struct ResolvedCapability {
    std::string identifier;
    std::map<CommandKey, std::vector<CommandEntry>> allowed;
    std::map<CommandKey, std::vector<CommandEntry>> denied;
    /** Global scopes by command group ("fs"), in the order the permissions were resolved. */
    std::map<std::string, std::vector<ScopeEntry>> scope_allow;
    std::map<std::string, std::vector<ScopeEntry>> scope_deny;

    std::size_t allowed_entry_count() const;
};

/** Resolves the capability document against the permission manifests (all JSON texts). */
Result<ResolvedCapability> resolve_capability(std::string_view capability_json,
                                              std::span<const std::string_view> manifests);

/** The check in front of every plugin command; the error text says why it was refused. */
Result<void> authorize(const ResolvedCapability& capability, std::string_view command,
                       std::string_view window_label, ExecutionContext context);

}  // namespace quilby::framework
