/*
 * Parses version texts strictly and orders the results. Parsing peels the optional parts off from
 * the right, build first and then pre-release, until three plain numbers must remain. The
 * comparison relies on what parsing has ensured, above all that numeric identifiers carry no
 * leading zeros.
 */
#include "framework/updater/semver.hpp"

#include <fmt/format.h>

#include <charconv>

namespace quilby::framework::updater {
namespace {

bool all_digits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool identifier_chars(std::string_view s) {
    return !s.empty() &&
           s.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-") ==
               std::string_view::npos;
}

// Accepts "0" but not "01". A value beyond 64 bits, such as 18446744073709551616, makes from_chars
// report a range error and is refused rather than wrapped.
bool number(std::string_view s, std::uint64_t& out) {
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Keeps empty parts, so "1..2" gives "1", "" and "2" and the callers' checks can refuse the gap.
// An empty text gives one empty part.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    for (;;) {
        const size_t j = s.find(sep, i);
        parts.push_back(s.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
        if (j == std::string_view::npos) break;
        i = j + 1;
    }
    return parts;
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
    const auto bad = [&] { return fail(fmt::format("not a semantic version: \"{}\"", text)); };
    std::string_view s = text;
    if (s.starts_with('v') || s.starts_with('V')) s.remove_prefix(1);
    SemVer v;
    // The build part must go before the search for a dash, because it may contain one: "1.0.0+a-b"
    // has no pre-release.
    if (const auto plus = s.find('+'); plus != std::string_view::npos) {
        v.build = std::string(s.substr(plus + 1));
        for (const auto part : split(v.build, '.')) {
            if (!identifier_chars(part)) return bad();
        }
        s = s.substr(0, plus);
    }
    if (const auto dash = s.find('-'); dash != std::string_view::npos) {
        for (const auto part : split(s.substr(dash + 1), '.')) {
            // Leading zeros are refused for purely numeric identifiers only: "rc.01" fails, while
            // "0a" is fine.
            if (!identifier_chars(part) ||
                (all_digits(part) && part.size() > 1 && part[0] == '0')) {
                return bad();
            }
            v.pre.emplace_back(part);
        }
        s = s.substr(0, dash);
    }
    const auto core = split(s, '.');
    if (core.size() != 3 || !number(core[0], v.major) || !number(core[1], v.minor) ||
        !number(core[2], v.patch)) {
        return bad();
    }
    return v;
}

int compare(const SemVer& a, const SemVer& b) {
    if (a.major != b.major) return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
    // A pre-release orders before its release.
    if (a.pre.empty() || b.pre.empty())
        return a.pre.empty() == b.pre.empty() ? 0 : (a.pre.empty() ? 1 : -1);
    for (size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
        const auto& x = a.pre[i];
        const auto& y = b.pre[i];
        if (x == y) continue;
        const bool xn = all_digits(x), yn = all_digits(y);
        if (xn && yn) {
            // Without leading zeros the longer number is the larger, so "9" orders before "10"
            // with no conversion and no overflow, however long the identifiers are.
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            return x < y ? -1 : 1;
        }
        if (xn != yn) return xn ? -1 : 1;  // numeric identifiers order before alphanumeric ones
        return x < y ? -1 : 1;
    }
    // All shared identifiers are equal, so the longer list orders later: "1.0.0-rc" comes before
    // "1.0.0-rc.1".
    if (a.pre.size() == b.pre.size()) return 0;
    return a.pre.size() < b.pre.size() ? -1 : 1;
}

}  // namespace quilby::framework::updater
