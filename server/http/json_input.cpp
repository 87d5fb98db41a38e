/*
 * Scans outside JSON text once, mends it where needed, then hands it to the nlohmann parser. The
 * scan does not validate: it follows strings and brackets just far enough to count the depth and
 * find surrogate escapes, and leaves other errors to the parser.
 */
#include "http/json_input.hpp"

#include <optional>
#include <string>

namespace quilby::server {
namespace {

// Each digit shifts the value left by four bits: "00e9" gives 0xE9. Too few characters or a digit
// that is not hexadecimal give no value.
std::optional<unsigned> hex4(std::string_view s, size_t at) {
    if (at + 4 > s.size()) return std::nullopt;
    unsigned v = 0;
    for (size_t i = at; i < at + 4; ++i) {
        const char c = s[i];
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            v |= unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v |= unsigned(c - 'A' + 10);
        else
            return std::nullopt;
    }
    return v;
}

bool high_surrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool low_surrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::expected<nlohmann::json, JsonFault> parse_json_input(std::string_view text) {
    // One pass: the nesting depth outside strings, and the lone surrogate escapes inside them.
    // The text is copied only when one of those has to be replaced.
    std::string mended;
    size_t copied = 0;
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!in_string) {
            if (c == '"') {
                in_string = true;
            } else if (c == '[' || c == '{') {
                // With 64 brackets open the text passes; opening a 65th inside them is refused.
                if (++depth > MAX_JSON_DEPTH) return std::unexpected(JsonFault::too_deep);
            } else if (c == ']' || c == '}') {
                --depth;
            }
            continue;
        }
        if (c == '"') {
            in_string = false;
            continue;
        }
        if (c != '\\' || i + 1 >= text.size()) continue;
        if (text[i + 1] != 'u') {
            // Stepping over it keeps an escaped quote from ending the string, and the second of
            // two backslashes from starting an escape.
            ++i;  // the escaped character
            continue;
        }
        const auto unit = hex4(text, i + 2);
        if (!unit) continue;  // malformed: the reader refuses it
        // i is at the backslash, so the digits start at i + 2, a second escape at i + 6 and its
        // digits at i + 8. D83D followed by DE00 is a pair and stays as written; either one alone
        // is replaced.
        if (high_surrogate(*unit) && i + 8 <= text.size() && text[i + 6] == '\\' &&
            text[i + 7] == 'u') {
            if (const auto next = hex4(text, i + 8); next && low_surrogate(*next)) {
                i += 11;  // a whole pair
                continue;
            }
        }
        if (high_surrogate(*unit) || low_surrogate(*unit)) {
            mended.append(text.substr(copied, i - copied));
            mended.append("\\ufffd");
            // The next copy resumes after the six characters of the escape, so copied is above 0
            // exactly when something was replaced.
            copied = i + 6;
        }
        i += 5;
    }
    if (copied > 0) {
        mended.append(text.substr(copied));
        text = mended;
    }
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::unexpected(JsonFault::invalid);
    return value;
}

std::string json_fault_text(JsonFault fault) {
    if (fault == JsonFault::too_deep)
        return "JSON terlalu dalam (lebih dari " + std::to_string(MAX_JSON_DEPTH) + " tingkat)";
    return "Body bukan JSON yang valid";
}

}  // namespace quilby::server
