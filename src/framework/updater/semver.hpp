#pragma once
// Semantic versions (major.minor.patch, pre-release, build) and their precedence.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace quilby::framework::updater {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre;  // "1.0.0-rc.1" -> {"rc", "1"}
    std::string build;             // ignored by precedence
};

/** Parses "1.2.3", "v1.2.3", "1.2.3-rc.1+build.5"; leading zeros are refused, as the rules say. */
Result<SemVer> parse_semver(std::string_view text);

/** Negative, zero or positive as `a` orders before, with or after `b`. */
int compare(const SemVer& a, const SemVer& b);

}  // namespace quilby::framework::updater
