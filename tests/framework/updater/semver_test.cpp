// Version precedence decides whether an update is offered.
#include "framework/updater/semver.hpp"

#include <gtest/gtest.h>

namespace quilby::framework::updater {
namespace {

// Both texts have to parse, so the rows of the case table hold valid versions only and malformed
// texts belong in the second test.
int cmp(const char* a, const char* b) {
    const auto x = parse_semver(a);
    const auto y = parse_semver(b);
    EXPECT_TRUE(x.has_value() && y.has_value()) << a << " " << b;
    return compare(*x, *y);
}

TEST(SemVer, Precedence) {
    // The 0.10.0 row would fail if parts were compared as text, where "10" sorts below "9"; beta.2
    // against beta.11 asks the same of pre-release parts.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"0.2.7", "0.2.6", 1},
        {"0.2.6", "0.2.6", 0},
        {"0.2.5", "0.2.6", -1},
        {"0.10.0", "0.9.9", 1},
        {"1.0.0", "0.99.99", 1},
        {"v0.2.7", "0.2.6", 1},
        {"0.2.7-rc.1", "0.2.7", -1},
        {"0.2.7-rc.1", "0.2.6", 1},
        {"0.2.6+build.9", "0.2.6", 0},
        {"1.0.0-alpha", "1.0.0-alpha.1", -1},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
        {"1.0.0-beta.2", "1.0.0-beta.11", -1},
        {"1.0.0-rc.1", "1.0.0-beta.11", 1},
    };
    for (const auto& [a, b, expected] : cases) {
        const int c = cmp(a, b);
        // Only the sign of compare counts here: a result of 5 becomes 1 - 0 = 1, and -5 becomes 0
        // - 1 = -1.
        EXPECT_EQ((c > 0) - (c < 0), expected) << a << " vs " << b;
    }
}

TEST(SemVer, RefusesWhatIsNotAVersion) {
    for (const char* v : {"", "0.2", "0.2.6.1", "02.2.6", "0.2.x", "0.2.6-", "0.2.6-01", "0.2.6+",
                          " 0.2.6", "-1.0.0"}) {
        EXPECT_FALSE(parse_semver(v).has_value()) << v;
    }
}

}  // namespace
}  // namespace quilby::framework::updater
