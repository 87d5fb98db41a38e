#include "core/throttle.hpp"

namespace quilby::server {

int64_t Throttle::locked_for(const ThrottleCount& c, int64_t now_ms) const {
    return c.locked_until > now_ms ? c.locked_until - now_ms : 0;
}

void Throttle::take(ThrottleCount& c, int limit, int64_t now_ms) const {
    // A lock that ran out, or a window that passed without one, starts the count again.
    if (c.locked_until != 0 || now_ms - c.window_start > policy_.window_ms)
        c = ThrottleCount{0, now_ms, 0};
    if (++c.tries >= limit) c.locked_until = now_ms + policy_.lock_ms;
}

void Throttle::give_back(ThrottleCount& c, int limit) const {
    if (c.tries > 0) --c.tries;
    if (c.tries < limit) c.locked_until = 0;
}

}  // namespace quilby::server
