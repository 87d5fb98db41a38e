/*
 * Resolves paths and decides whether scope patterns cover them. Scope entries are compiled once
 * into a resolved base folder plus a glob for what lies below it. A candidate must go through
 * resolve_path before it is tested, because the base is compared as plain text. Deny patterns beat
 * allow patterns. Picked paths are a separate short list whose entries are used up one at a time.
 */
#include "framework/plugins/fs_scope.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "framework/glob.hpp"

namespace quilby::framework::plugins {

namespace fs = std::filesystem;

Result<fs::path> resolve_path(const fs::path& path, FollowLast follow) {
    const std::string& text = path.native();
    if (text.empty()) return fail("path must not be empty");
    if (text.find('\0') != std::string::npos) return fail("path must not contain a NUL character");
    if (!path.is_absolute()) return fail(fmt::format("path must be absolute: {}", text));
    std::error_code ec;
    const fs::path name = path.filename();
    // Keeps a final link unfollowed: for /a/link only /a is resolved and "link" is put back. An
    // empty name, "." or ".." is no entry of its own, so those take the full resolution below.
    if (follow == FollowLast::no && !name.empty() && name != "." && name != "..") {
        const fs::path parent = fs::weakly_canonical(path.parent_path(), ec);
        if (ec) return fail(fmt::format("cannot resolve {}: {}", text, ec.message()));
        return parent / name;
    }
    fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) return fail(fmt::format("cannot resolve {}: {}", text, ec.message()));
    // A trailing "/" leaves an empty last element; the folder itself is meant.
    std::string s = resolved.native();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return fs::path(s);
}

bool FsScope::Pattern::matches(const std::string& path) const {
    if (rest.empty()) return path == base;
    // The added slash keeps base /data from matching /database, and base / must not become //. The
    // folder itself never matches a non-empty glob.
    const std::string prefix = base == "/" ? "/" : base + "/";
    if (!path.starts_with(prefix) || path.size() == prefix.size()) return false;
    return glob_match(rest, std::string_view(path).substr(prefix.size()), true);
}

Result<FsScope::Pattern> FsScope::compile(const nlohmann::json& entry, const KnownDirs& dirs) {
    const std::string text =
        entry.is_object() && entry.contains("path") && entry["path"].is_string()
            ? entry["path"].get<std::string>()
        : entry.is_string() ? entry.get<std::string>()
                            : "";
    if (text.empty())
        return fail(fmt::format("file-system scope entry {} has no path", entry.dump()));
    fs::path base;
    std::string rest;
    if (text.starts_with('$')) {
        const auto slash = text.find('/');
        const std::string var = text.substr(0, slash);
        const auto dir = dirs.by_variable(var);
        if (!dir) return fail(fmt::format("unknown folder variable {} in the scope", var));
        base = *dir;
        if (slash != std::string::npos) rest = text.substr(slash + 1);
    } else if (text.starts_with('/')) {
        // A literal folder: everything up to the first glob character.
        const auto glob = text.find_first_of("*?[\\");
        const auto cut = glob == std::string::npos ? text.size() : text.rfind('/', glob);
        base = text.substr(0, std::max<size_t>(cut, 1));
        if (cut < text.size()) rest = text.substr(cut + 1);
    } else {
        return fail(fmt::format("file-system scope entry {} is not absolute", text));
    }
    // Candidates arrive resolved, so the base must be resolved too, or a folder reached through a
    // link would not match.
    auto resolved = resolve_path(base, FollowLast::yes);
    if (!resolved) return fail(resolved.error());
    return Pattern{resolved->native(), rest};
}

Result<FsScope> FsScope::create(const std::vector<ScopeEntry>& allow,
                                const std::vector<ScopeEntry>& deny, const KnownDirs& dirs) {
    FsScope scope;
    for (const auto& e : allow) {
        auto p = compile(e.value, dirs);
        if (!p) return fail(p.error());
        scope.allow_.push_back(std::move(*p));
    }
    for (const auto& e : deny) {
        auto p = compile(e.value, dirs);
        // One bad entry rejects the whole scope, so a mistyped deny rule cannot silently drop out.
        if (!p) return fail(p.error());
        scope.deny_.push_back(std::move(*p));
    }
    return scope;
}

bool FsScope::allows(const fs::path& resolved) const {
    const std::string& s = resolved.native();
    const auto hit = [&](const Pattern& p) { return p.matches(s); };
    if (std::any_of(deny_.begin(), deny_.end(), hit)) return false;
    return std::any_of(allow_.begin(), allow_.end(), hit);
}

void PickedPaths::add(const fs::path& resolved) {
    // Picking a path again moves it to the newest end instead of taking a second place; a ninth
    // distinct path drops the oldest.
    std::erase(pending_, resolved);
    pending_.push_back(resolved);
    while (pending_.size() > MAX_PENDING) pending_.pop_front();
}

bool PickedPaths::consume(const fs::path& resolved) {
    const auto it = std::find(pending_.begin(), pending_.end(), resolved);
    if (it == pending_.end()) return false;
    // Removed on the first match, so asking again for the same path gives false until it is picked
    // again.
    pending_.erase(it);
    return true;
}

}  // namespace quilby::framework::plugins
