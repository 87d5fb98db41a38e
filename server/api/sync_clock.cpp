/*
 * Draws rising clock values for one organisation: load reads the last value, next raises it in
 * memory, and save must follow or the drawn values are not recorded.
 */
#include "api/sync_clock.hpp"

#include <algorithm>

namespace quilby::server {

// One millisecond after the epoch gives 65,536, leaving the low 16 bits for the counter; earlier
// times become 0.
int64_t hlc_of_ms(int64_t epoch_ms) { return std::max<int64_t>(0, epoch_ms - HLC_EPOCH_MS) << 16; }

Result<SyncClock> SyncClock::load(Db& db, const std::string& org_id, int64_t now_ms) {
    auto last = read_sync_clock(db, org_id);
    if (!last) return fail(last.error());
    return SyncClock(org_id, *last, now_ms);
}

int64_t SyncClock::next(int64_t seen) {
    const int64_t physical = hlc_of_ms(now_ms_);
    // Caps what a device can contribute. If last_ is 131,072, physical 65,536 and seen 0, the
    // result is 131,073.
    const int64_t ceiling = hlc_of_ms(now_ms_ + HLC_MAX_AHEAD_MS);
    // The counter runs into the milliseconds on its own: +1 past 0xFFFF is the next ms.
    last_ = std::max({last_ + 1, physical, std::min(seen, ceiling) + 1});
    return last_;
}

Result<void> SyncClock::save(Db& db) const {
    // MAX keeps a smaller value from moving the stored clock back.
    auto r = db.run(
        "INSERT INTO sync_clocks (org_id, hlc) VALUES (?, ?) "
        "ON CONFLICT(org_id) DO UPDATE SET hlc = MAX(hlc, excluded.hlc)",
        {org_id_, last_});
    if (!r) return fail(r.error());
    return {};
}

Result<int64_t> read_sync_clock(Db& db, const std::string& org_id) {
    auto row = db.one("SELECT hlc FROM sync_clocks WHERE org_id = ?", {org_id});
    if (!row) return fail(row.error());
    return *row ? (*row)->integer(0) : 0;
}

}  // namespace quilby::server
