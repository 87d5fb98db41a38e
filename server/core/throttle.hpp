#pragma once
// Counts failed attempts (PINs, passwords, codes) per key and locks a key out for a while
// once it has failed too often. Keys name an account ("user:…", "org:…") or an address.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quilby::server {

struct ThrottlePolicy {
    int account_limit = 5;   // failures per account before the lock-out
    int address_limit = 20;  // failures per remote address
    int64_t window_ms = 15 * 60 * 1000;
    int64_t lock_ms = 15 * 60 * 1000;
};

class Throttle {
  public:
    explicit Throttle(ThrottlePolicy policy) : policy_(policy) {}

    // Milliseconds left of a lock-out on the key, 0 when attempts are allowed.
    int64_t locked_for(const std::string& key, int64_t now_ms);
    // Records a failure; `limit` is the policy's account or address limit.
    void failed(const std::string& key, int limit, int64_t now_ms);
    void succeeded(const std::string& key);

    const ThrottlePolicy& policy() const { return policy_; }

  private:
    struct Entry {
        int failures = 0;
        int64_t window_start = 0;
        int64_t locked_until = 0;
    };
    const ThrottlePolicy policy_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace quilby::server
