#pragma once
// Where the file plugin may reach. Every path is checked in its resolved form: symbolic links
// followed and ".." applied to the real folders, so neither leads out of the allowed folders.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "framework/capability.hpp"
#include "framework/plugins/known_dirs.hpp"

namespace quilby::framework::plugins {

/** Whether the last path component is itself resolved (stat, read, write) or kept as the entry
 *  to act on (lstat, remove, rename act on a link itself). */
enum class FollowLast { yes, no };

/** The path as the system would reach it; fails for a relative or empty path. */
Result<std::filesystem::path> resolve_path(const std::filesystem::path& path, FollowLast follow);

class FsScope {
  public:
    // Compiles the scope entries ({"path": "$DOWNLOAD/**"}) against the known folders.
    static Result<FsScope> create(const std::vector<ScopeEntry>& allow,
                                  const std::vector<ScopeEntry>& deny, const KnownDirs& dirs);

    /** `resolved` comes from resolve_path. */
    bool allows(const std::filesystem::path& resolved) const;

  private:
    struct Pattern {
        std::string base;  // a resolved folder
        std::string rest;  // glob below it, "" for the folder itself
        bool matches(const std::string& path) const;
    };
    static Result<Pattern> compile(const nlohmann::json& entry, const KnownDirs& dirs);

    std::vector<Pattern> allow_;
    std::vector<Pattern> deny_;
};

/**
 * Paths the user has just picked in the save dialog. Each may be written once even outside the
 * scope: the user chose the place, and the page cannot name one the user did not choose.
 */
class PickedPaths {
  public:
    static constexpr std::size_t MAX_PENDING = 8;

    void add(const std::filesystem::path& resolved);
    /** True (and forgotten) when `resolved` was picked and not yet written. */
    bool consume(const std::filesystem::path& resolved);

  private:
    std::deque<std::filesystem::path> pending_;
};

}  // namespace quilby::framework::plugins
