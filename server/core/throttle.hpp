#pragma once
// The arithmetic of attempt limits (PINs, passwords, codes) per key; the keys' counts live in
// the server's database (api/attempts). A try is counted when it starts, before the secret is
// checked, so tries running side by side cannot outrun the limit; a right secret, or a try that
// never checked one, gives its count back.
#include <cstdint>

namespace quilby::server {

struct ThrottlePolicy {
    int account_limit = 5;        // failures per account before the lock-out
    int address_limit = 20;       // failures per remote address
    int organisation_limit = 50;  // PIN sign-in failures per organisation code, all tills
    int64_t window_ms = 15 * 60 * 1000;
    int64_t lock_ms = 15 * 60 * 1000;
};

struct ThrottleCount {
    int64_t tries = 0;  // counted tries in the window: failed, or still being checked
    int64_t window_start = 0;
    int64_t locked_until = 0;
};

class Throttle {
  public:
    explicit Throttle(ThrottlePolicy policy) : policy_(policy) {}

    // Milliseconds left of a lock-out, 0 when a try may start.
    int64_t locked_for(const ThrottleCount& c, int64_t now_ms) const;
    // Counts a try that may start (locked_for is 0); the one that reaches `limit` locks.
    void take(ThrottleCount& c, int limit, int64_t now_ms) const;
    // A try that turned out right, or checked nothing, no longer counts.
    void give_back(ThrottleCount& c, int limit) const;

    const ThrottlePolicy& policy() const { return policy_; }

  private:
    const ThrottlePolicy policy_;
};

}  // namespace quilby::server
