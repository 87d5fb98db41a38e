#pragma once
// The organisation's sync clock: hybrid logical clock values (milliseconds since 2024-01-01 UTC
// times 65,536 plus a counter) that rise strictly with every change the feed takes. The last
// value lives in `sync_clocks` and moves only inside write transactions, so the order of the
// values is the order of the commits: a reader that saw value V has seen every change <= V.
#include <cstdint>
#include <string>

#include "store/db.hpp"

namespace quilby::server {

inline constexpr int64_t HLC_EPOCH_MS = 1704067200000;  // 2024-01-01T00:00:00Z
// A device clock further ahead of ours than this is not followed (it would drag every later
// value of the organisation with it).
inline constexpr int64_t HLC_MAX_AHEAD_MS = 24LL * 60 * 60 * 1000;

int64_t hlc_of_ms(int64_t epoch_ms);

// The clock inside one write transaction: load, draw values, save.
class SyncClock {
  public:
    static Result<SyncClock> load(Db& db, const std::string& org_id, int64_t now_ms);
    // A fresh value above every earlier one and above `seen` (a device's clock value).
    int64_t next(int64_t seen = 0);
    int64_t last() const { return last_; }
    Result<void> save(Db& db) const;

  private:
    SyncClock(std::string org_id, int64_t last, int64_t now_ms)
        : org_id_(std::move(org_id)), last_(last), now_ms_(now_ms) {}
    std::string org_id_;
    int64_t last_;
    int64_t now_ms_;
};

// The last value taken, as a reader sees it (0 when the organisation has none yet).
Result<int64_t> read_sync_clock(Db& db, const std::string& org_id);

}  // namespace quilby::server
