/*
 * Turns a raw request target into a decoded path and query map, and makes a copy of a target that
 * can be logged. Parsing cuts the text at its separators first and decodes the pieces afterwards,
 * and one broken escape rejects the whole target. Redaction works on the raw text instead and has
 * no failure result, so a target that does not parse can still be logged.
 */
#include "http/url.hpp"

#include <array>

namespace quilby::server {
namespace {
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<std::string> url_decode(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Two characters must follow the percent sign: "%4" gives none, while "%41" gives 4 *
            // 16 + 1 = 65, the letter A.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plus_is_space) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<Target> parse_target(std::string_view target) {
    Target t;
    const auto q = target.find('?');
    auto path = url_decode(target.substr(0, q), false);
    if (!path || path->empty() || path->front() != '/') return std::nullopt;
    t.path = std::move(*path);
    // One trailing slash is dropped so that "/a/" and "/a" give the same path; the root "/" stays.
    if (t.path.size() > 1 && t.path.back() == '/') t.path.pop_back();
    if (q == std::string_view::npos) return t;
    std::string_view rest = target.substr(q + 1);
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        // Decoding after the split keeps escaped separators as data: "a=1%262" gives the key "a"
        // the value "1&2". A key without "=" gets an empty value.
        auto key = url_decode(pair.substr(0, eq), true);
        auto value = url_decode(eq == std::string_view::npos ? "" : pair.substr(eq + 1), true);
        if (!key || !value) return std::nullopt;
        t.query.emplace(std::move(*key), std::move(*value));  // the first value of a key wins
    }
    return t;
}

std::string redact_target(std::string_view target) {
    static constexpr std::array<std::string_view, 5> secret_keys{
        "token", "access_token", "refresh_token", "pending_token", "code"};
    const auto q = target.find('?');
    if (q == std::string_view::npos) return std::string(target);
    std::string out(target.substr(0, q + 1));
    std::string_view rest = target.substr(q + 1);
    bool first = true;
    while (!rest.empty() || first) {
        const auto amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (!first) out += '&';
        first = false;
        const auto eq = pair.find('=');
        const std::string_view key = pair.substr(0, eq);
        bool secret = false;
        for (const auto k : secret_keys) secret = secret || key == k;
        // "/ws?token=abc&x=1" becomes "/ws?token=[REDACTED]&x=1". A bare "token" has no value to
        // hide and is copied as it is.
        if (secret && eq != std::string_view::npos) {
            out.append(key);
            out += "=[REDACTED]";
        } else {
            out.append(pair);
        }
        if (amp == std::string_view::npos) break;
    }
    return out;
}

}  // namespace quilby::server
