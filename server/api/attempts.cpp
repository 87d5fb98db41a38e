#include "api/attempts.hpp"

#include <algorithm>

namespace quilby::server {

std::expected<void, HttpError> check_attempts(Services& s, const std::string& account,
                                              const std::string& remote) {
    const int64_t now = s.now();
    const int64_t left =
        std::max(s.throttle.locked_for(account, now), s.throttle.locked_for("addr:" + remote, now));
    if (left <= 0) return {};
    const int64_t minutes = (left + 59999) / 60000;
    HttpError e{429,
                "Terlalu banyak percobaan. Coba lagi dalam " + std::to_string(minutes) + " menit."};
    e.extra = {{"retry_after", (left + 999) / 1000}};
    return std::unexpected(e);
}

void attempt_failed(Services& s, const std::string& account, const std::string& remote) {
    const int64_t now = s.now();
    s.throttle.failed(account, s.throttle.policy().account_limit, now);
    s.throttle.failed("addr:" + remote, s.throttle.policy().address_limit, now);
}

void attempt_succeeded(Services& s, const std::string& account) { s.throttle.succeeded(account); }

}  // namespace quilby::server
