/*
 * Keeps principals and profile texts in two maps that both belong to one write count, watched_.
 * Lookups take the shared lock and miss unless the caller's count equals it; the keep methods take
 * the exclusive lock and let current settle the count before they store.
 */
#include "api/signed_in_cache.hpp"

#include <mutex>

namespace quilby::server {

namespace {
// Far more than the people of a shop; past it the map starts again rather than grow.
constexpr size_t MAX_ENTRIES = 4096;
}  // namespace

std::optional<Principal> SignedInCache::principal(const std::string& token_digest, int64_t now_ms,
                                                  uint64_t watched) const {
    const std::shared_lock lock(mutex_);
    if (watched != watched_) return std::nullopt;
    const auto it = tokens_.find(token_digest);
    // An entry expiring exactly now is a miss. It stays in the map, because a shared lock does not
    // permit erasing.
    if (it == tokens_.end() || it->second.expires_ms <= now_ms) return std::nullopt;
    return it->second.principal;
}

std::optional<std::string> SignedInCache::profile(const std::string& user_id,
                                                  uint64_t watched) const {
    const std::shared_lock lock(mutex_);
    if (watched != watched_) return std::nullopt;
    const auto it = profiles_.find(user_id);
    if (it == profiles_.end()) return std::nullopt;
    return it->second;
}

// Needs the exclusive lock, since it may empty both maps. With watched_ at 7, a result read under
// 6 is refused, and one under 8 drops everything kept under 7.
bool SignedInCache::current(uint64_t watched) {
    if (watched < watched_) return false;
    if (watched > watched_) {
        tokens_.clear();
        profiles_.clear();
        watched_ = watched;
    }
    return true;
}

void SignedInCache::keep_principal(const std::string& token_digest, const Principal& p,
                                   int64_t expires_ms, uint64_t watched) {
    const std::unique_lock lock(mutex_);
    if (!current(watched)) return;
    // A full map is emptied whole; the dropped tokens simply miss until they are kept again.
    if (tokens_.size() >= MAX_ENTRIES) tokens_.clear();
    tokens_.insert_or_assign(token_digest, Token{p, expires_ms});
}

void SignedInCache::keep_profile(const std::string& user_id, const std::string& text,
                                 uint64_t watched) {
    const std::unique_lock lock(mutex_);
    if (!current(watched)) return;
    if (profiles_.size() >= MAX_ENTRIES) profiles_.clear();
    profiles_.insert_or_assign(user_id, text);
}

}  // namespace quilby::server
