/*
 * Limits repeated tries per key with counts kept in auth_attempts. begin_attempt refuses while a
 * key is locked and otherwise counts the try at once, before its outcome is known; the caller then
 * reports through succeeded or not_counted, which settle it. The throttle does the arithmetic, and
 * read_count and write_count carry the counts from and to the store.
 */
#include "api/attempts.hpp"

#include <algorithm>

namespace quilby::server {
namespace {

Result<ThrottleCount> read_count(Db& db, const std::string& key) {
    auto row =
        db.one("SELECT tries, window_start, locked_until FROM auth_attempts WHERE key = ?", {key});
    if (!row) return fail(row.error());
    if (!*row) return ThrottleCount{};
    return ThrottleCount{(*row)->integer(0), (*row)->integer(1), (*row)->integer(2)};
}

Result<void> write_count(Db& db, const std::string& key, const ThrottleCount& c) {
    // A count with no tries and no lock means the same as no row, which read_count answers as
    // zeros, so it is deleted instead of stored.
    auto r = c.tries == 0 && c.locked_until == 0
                 ? db.run("DELETE FROM auth_attempts WHERE key = ?", {key})
                 : db.run(
                       "INSERT INTO auth_attempts (key, tries, window_start, locked_until) VALUES "
                       "(?, ?, ?, ?) ON CONFLICT (key) DO UPDATE SET tries = excluded.tries, "
                       "window_start = excluded.window_start, locked_until = excluded.locked_until",
                       {key, c.tries, c.window_start, c.locked_until});
    if (!r) return fail(r.error());
    return {};
}

}  // namespace

AttemptKey address_key(const Services& s, const std::string& remote) {
    return {"addr:" + remote, s.throttle.policy().address_limit, false};
}

std::expected<Attempt, HttpError> begin_attempt(Services& s, std::vector<AttemptKey> keys) {
    const int64_t now = s.now();
    // One write: the check and the count of every key happen together, or not at all.
    auto left = s.store.write([&](Db& db) -> Result<int64_t> {
        std::vector<ThrottleCount> counts;
        int64_t locked = 0;
        for (const auto& k : keys) {
            auto c = read_count(db, k.key);
            if (!c) return fail(c.error());
            locked = std::max(locked, s.throttle.locked_for(*c, now));
            counts.push_back(*c);
        }
        // Nothing is taken while one of the keys is locked, so a refused try adds to no count. The
        // longest lock decides the wait.
        if (locked > 0) return locked;
        for (size_t i = 0; i < keys.size(); ++i) {
            s.throttle.take(counts[i], keys[i].limit, now);
            if (auto w = write_count(db, keys[i].key, counts[i]); !w) return fail(w.error());
        }
        return 0;
    });
    if (!left) return internal(left.error());
    if (*left > 0) {
        // Both waits round up, so a client is not told to return too early: 60001 ms left gives 2
        // minutes and a retry_after of 61 seconds.
        const int64_t minutes = (*left + 59999) / 60000;
        HttpError e{429, "Terlalu banyak percobaan. Coba lagi dalam " + std::to_string(minutes) +
                             " menit."};
        e.extra = {{"retry_after", (*left + 999) / 1000}};
        return std::unexpected(e);
    }
    return Attempt(s, std::move(keys));
}

std::expected<Attempt, HttpError> begin_attempt(Services& s, const std::string& account,
                                                const std::string& remote) {
    return begin_attempt(
        s, {{account, s.throttle.policy().account_limit, true}, address_key(s, remote)});
}

void Attempt::succeeded() { settle(true); }

void Attempt::not_counted() { settle(false); }

void Attempt::settle(bool right) {
    // The first call decides and later ones do nothing, so a try is not given back twice.
    if (settled_) return;
    settled_ = true;
    // A failed write leaves the try counted: the stricter side.
    (void)s_.store.write([&](Db& db) -> Result<void> {
        for (const auto& k : keys_) {
            ThrottleCount c;
            // After a success, a cleared_by_success key keeps the fresh count and its old one is
            // replaced. The other keys are read again, as other tries may have changed them since,
            // and get back just this try.
            if (!(right && k.cleared_by_success)) {
                auto read = read_count(db, k.key);
                if (!read) return fail(read.error());
                c = *read;
                s_.throttle.give_back(c, k.limit);
            }
            if (auto w = write_count(db, k.key, c); !w) return w;
        }
        return {};
    });
}

}  // namespace quilby::server
