/*
 * Turns a capability document and its permission manifests into tables of allowed and denied
 * plugin commands, and answers from those tables whether a window may send one. resolve_capability
 * first parses the manifests, then has one Resolver expand the capability's permissions in list
 * order, following sets down to single permissions and appending to the result. authorize only
 * reads that result. The first failure ends the resolution, and exceptions raised while reading
 * the JSON become error results.
 */
#include "framework/capability.hpp"

#include <fmt/format.h>

#include <set>

#include "framework/glob.hpp"

namespace quilby::framework {
namespace {

using nlohmann::json;

struct Permission {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
    std::vector<json> scope_allow;
    std::vector<json> scope_deny;
};

struct Manifest {
    std::string identifier;  // "fs", "core:window"
    std::string group;       // the command group, "" for a manifest of sets only
    std::map<std::string, Permission> permissions;
    std::map<std::string, std::vector<std::string>> sets;
};

// A missing key arrives here as null and counts as an empty list. Any other value that is not a
// list, or an element that is not text, throws, and the catch blocks of the parsing functions turn
// that into an error.
std::vector<std::string> strings(const json& j, std::string_view what) {
    std::vector<std::string> out;
    if (j.is_null()) return out;
    if (!j.is_array()) throw std::runtime_error(fmt::format("{} must be a list", what));
    for (const auto& s : j) out.push_back(s.get<std::string>());
    return out;
}

std::vector<json> objects(const json& j) {
    std::vector<json> out;
    if (j.is_array()) out.assign(j.begin(), j.end());
    return out;
}

Result<Manifest> parse_manifest(std::string_view text) {
    try {
        const json doc = json::parse(text);
        Manifest m;
        m.identifier = doc.at("identifier").get<std::string>();
        m.group = doc.value("group", "");
        const json permissions = doc.value("permissions", json::object());
        for (const auto& [name, p] : permissions.items()) {
            Permission perm;
            const json commands = p.value("commands", json::object());
            perm.allow = strings(commands.value("allow", json()), name);
            perm.deny = strings(commands.value("deny", json()), name);
            const json scope = p.value("scope", json::object());
            perm.scope_allow = objects(scope.value("allow", json()));
            perm.scope_deny = objects(scope.value("deny", json()));
            // The group becomes part of the command key, so without one these grants would be
            // filed under keys such as "plugin:|read".
            if ((!perm.allow.empty() || !perm.deny.empty() || !perm.scope_allow.empty()) &&
                m.group.empty()) {
                return fail(
                    fmt::format("manifest {} grants commands but has no group", m.identifier));
            }
            m.permissions.emplace(name, std::move(perm));
        }
        const json sets = doc.value("sets", json::object());
        for (const auto& [name, members] : sets.items()) {
            // expand() searches the sets before the permissions, so a shared name would hide the
            // permission. The permissions must be loaded first for this check to work.
            if (m.permissions.contains(name)) {
                return fail(
                    fmt::format("{}:{} is both a permission and a set", m.identifier, name));
            }
            m.sets.emplace(name, strings(members, name));
        }
        return m;
    } catch (const std::exception& e) {
        return fail(fmt::format("permission manifest does not parse: {}", e.what()));
    }
}

class Resolver {
  public:
    Resolver(std::map<std::string, Manifest> manifests, std::vector<std::string> windows,
             std::vector<std::string> webviews, ExecutionContext context)
        : manifests_(std::move(manifests)),
          windows_(std::move(windows)),
          webviews_(std::move(webviews)),
          context_(context) {}

    // Keeps the capability's own identifier for the whole recursion, so entries found deep inside
    // nested sets still record in granted_by where the grant began. The empty manifest context
    // means that a name without a colon is not completed and fails in split().
    Result<void> add(const std::string& identifier, ResolvedCapability& out) {
        top_ = identifier;
        return expand(identifier, "", out);
    }

  private:
    // "fs:allow-x" -> manifest "fs", name "allow-x"; the longest manifest prefix wins, so
    // "core:window:default" is manifest "core:window".
    Result<std::pair<const Manifest*, std::string>> split(const std::string& id) const {
        // Cuts at the last colon first and moves left until the part before it is a known
        // manifest: "core:window:default" is tried as "core:window" with "default", then as "core"
        // with "window:default". The returned pointer refers into manifests_, which must therefore
        // stay unchanged while it is in use.
        for (auto pos = id.rfind(':'); pos != std::string::npos && pos > 0;
             pos = id.rfind(':', pos - 1)) {
            const auto it = manifests_.find(id.substr(0, pos));
            if (it != manifests_.end()) return std::pair{&it->second, id.substr(pos + 1)};
            if (pos == 0) break;
        }
        return fail(fmt::format("unknown permission {}", id));
    }

    // If "fs:default" is a set listing "allow-x", the member is expanded in the context "fs" as
    // "fs:allow-x". If that permission allows "read" in group "fs", the key is "plugin:fs|read"
    // and its entry holds the permission "fs:allow-x" and granted_by "fs:default".
    Result<void> expand(const std::string& id, const std::string& context_manifest,
                        ResolvedCapability& out) {
        // Set members without a prefix belong to the manifest that lists them.
        const std::string full = id.find(':') == std::string::npos && !context_manifest.empty()
                                     ? context_manifest + ":" + id
                                     : id;
        auto parts = split(full);
        if (!parts) return fail(parts.error());
        const auto& [manifest, name] = *parts;
        if (const auto set = manifest->sets.find(name); set != manifest->sets.end()) {
            // stack_ holds the sets being expanded at this moment, so meeting one again means a
            // cycle that would otherwise recurse without end.
            if (!stack_.insert(full).second) {
                return fail(fmt::format("permission set {} includes itself", full));
            }
            for (const auto& member : set->second) {
                // An error leaves stack_ and out partly filled; resolve_capability then abandons
                // both.
                if (auto r = expand(member, manifest->identifier, out); !r) return r;
            }
            // Once left, the set may be reached again through another one. Its commands then get a
            // further entry under the same key, which does no harm because authorize needs just
            // one match.
            stack_.erase(full);
            return {};
        }
        const auto perm = manifest->permissions.find(name);
        if (perm == manifest->permissions.end()) {
            return fail(fmt::format("unknown permission {}", full));
        }
        const auto entry = [&] { return CommandEntry{full, top_, windows_, webviews_}; };
        const auto key = [&](const std::string& cmd) {
            return CommandKey{fmt::format("plugin:{}|{}", manifest->group, cmd), context_};
        };
        for (const auto& cmd : perm->second.allow) out.allowed[key(cmd)].push_back(entry());
        for (const auto& cmd : perm->second.deny) out.denied[key(cmd)].push_back(entry());
        // Scopes are filed by group, not by command, so those of different permissions in one
        // group gather in a single list.
        for (const auto& s : perm->second.scope_allow) {
            out.scope_allow[manifest->group].push_back(ScopeEntry{s, full});
        }
        for (const auto& s : perm->second.scope_deny) {
            out.scope_deny[manifest->group].push_back(ScopeEntry{s, full});
        }
        return {};
    }

    std::map<std::string, Manifest> manifests_;
    std::vector<std::string> windows_;
    std::vector<std::string> webviews_;
    ExecutionContext context_;
    std::string top_;
    std::set<std::string> stack_;
};

}  // namespace

// Counts grants, not distinct commands: a key reached through two permissions adds two.
std::size_t ResolvedCapability::allowed_entry_count() const {
    std::size_t n = 0;
    for (const auto& [key, entries] : allowed) n += entries.size();
    return n;
}

Result<ResolvedCapability> resolve_capability(std::string_view capability_json,
                                              std::span<const std::string_view> manifest_texts) {
    std::map<std::string, Manifest> manifests;
    for (const auto text : manifest_texts) {
        auto m = parse_manifest(text);
        if (!m) return fail(m.error());
        // Copied because the manifest is moved into the map while the identifier is still needed
        // as its key and for the error text.
        const std::string id = m->identifier;
        if (!manifests.emplace(id, std::move(*m)).second) {
            return fail(fmt::format("permission manifest {} is given twice", id));
        }
    }
    try {
        const json doc = json::parse(capability_json);
        ResolvedCapability out;
        out.identifier = doc.at("identifier").get<std::string>();
        auto windows = strings(doc.value("windows", json()), "windows");
        auto webviews = strings(doc.value("webviews", json()), "webviews");
        if (windows.empty() && webviews.empty()) {
            return fail(fmt::format("capability {} names no window", out.identifier));
        }
        // Remote addresses are never granted anything; a capability that asks is a mistake.
        if (doc.contains("remote")) {
            return fail(fmt::format("capability {} grants remote content", out.identifier));
        }
        if (!doc.value("local", true)) {
            return fail(fmt::format("capability {} grants nothing", out.identifier));
        }
        // The manifests and both window lists are moved away here and must not be read after this
        // point.
        Resolver resolver(std::move(manifests), std::move(windows), std::move(webviews),
                          ExecutionContext::local);
        for (const auto& p : strings(doc.at("permissions"), "permissions")) {
            if (auto r = resolver.add(p, out); !r) return fail(r.error());
        }
        return out;
    } catch (const std::exception& e) {
        return fail(fmt::format("capability does not parse: {}", e.what()));
    }
}

// A matching denial wins over any grant, whatever the order of the permissions. The resolver gives
// all its entries the same window patterns, so a command both allowed and denied is refused
// wherever the capability applies. resolve_capability files its keys as local, so a remote caller
// finds neither table entry and is refused.
Result<void> authorize(const ResolvedCapability& capability, std::string_view command,
                       std::string_view window_label, ExecutionContext context) {
    const CommandKey key{std::string(command), context};
    // One matching pattern in one entry is enough; an empty window list matches nothing.
    const auto window_matches = [&](const std::vector<CommandEntry>& entries) {
        for (const auto& e : entries) {
            for (const auto& w : e.windows) {
                if (glob_match(w, window_label, false)) return true;
            }
        }
        return false;
    };
    if (const auto d = capability.denied.find(key); d != capability.denied.end()) {
        if (window_matches(d->second)) {
            return fail(fmt::format("{} is denied by the capability", command));
        }
    }
    const auto a = capability.allowed.find(key);
    if (a == capability.allowed.end()) {
        if (context == ExecutionContext::remote) {
            return fail(fmt::format("{} is not allowed for remote content", command));
        }
        return fail(fmt::format("{} is not allowed: no permission grants it", command));
    }
    if (!window_matches(a->second)) {
        return fail(fmt::format("{} is not allowed for window \"{}\"", command, window_label));
    }
    return {};
}

}  // namespace quilby::framework
