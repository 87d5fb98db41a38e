#include "core/throttle.hpp"

namespace quilby::server {

int64_t Throttle::locked_for(const std::string& key, int64_t now_ms) {
    const std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end() || it->second.locked_until <= now_ms) return 0;
    return it->second.locked_until - now_ms;
}

void Throttle::failed(const std::string& key, int limit, int64_t now_ms) {
    const std::lock_guard lock(mutex_);
    auto& e = entries_[key];
    if (e.locked_until > now_ms) return;
    if (e.locked_until != 0 || now_ms - e.window_start > policy_.window_ms) e = Entry{0, now_ms, 0};
    if (++e.failures >= limit) e.locked_until = now_ms + policy_.lock_ms;
}

void Throttle::succeeded(const std::string& key) {
    const std::lock_guard lock(mutex_);
    entries_.erase(key);
}

}  // namespace quilby::server
