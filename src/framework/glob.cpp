/*
 * Tries the ways each star can stretch, starting from position (0, 0), and remembers the outcome
 * for each pair of pattern and text positions so that no pair is worked out twice.
 */
#include "framework/glob.hpp"

#include <vector>

namespace quilby::framework {

bool glob_match(std::string_view pattern, std::string_view text, bool path_segments) {
    // Iterative matcher over (pattern, text) positions; memo keeps it linear in practice.
    const size_t P = pattern.size(), T = text.size();
    std::vector<signed char> memo((P + 1) * (T + 1), -1);
    auto rec = [&](auto&& self, size_t p, size_t t) -> bool {
        signed char& m = memo[p * (T + 1) + t];
        if (m >= 0) return m != 0;
        bool result = false;
        if (p == P) {
            result = t == T;
        } else if (pattern[p] == '*') {
            const bool double_star = p + 1 < P && pattern[p + 1] == '*';
            const size_t next = p + (double_star ? 2 : 1);
            const bool crosses = !path_segments || double_star;
            // "dir/**" also matches "dir/" itself and everything below it.
            for (size_t k = t;; ++k) {
                // The rest is tried before the stop test, so a star can match nothing and can end
                // right at a slash: with path_segments, "*.csv" on "a/b.csv" fails once k reaches
                // 1.
                if (self(self, next, k)) {
                    result = true;
                    break;
                }
                if (k == T || (!crosses && text[k] == '/')) break;
            }
        } else if (pattern[p] == '?') {
            result = t < T && !(path_segments && text[t] == '/') && self(self, p + 1, t + 1);
        } else {
            size_t q = p;
            // A backslash that ends the pattern has nothing to escape and matches itself.
            if (pattern[q] == '\\' && q + 1 < P) ++q;
            result = t < T && pattern[q] == text[t] && self(self, q + 1, t + 1);
        }
        m = result ? 1 : 0;
        return result;
    };
    return rec(rec, 0, 0);
}

}  // namespace quilby::framework
