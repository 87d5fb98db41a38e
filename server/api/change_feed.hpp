#pragma once
// Server-side writes that devices must see enter the same change feed as pushed ones: the
// whole row as stored, under a fresh value of the organisation's clock, inside the caller's
// write transaction. After the commit `announce` tells the organisation's connections.
#include <optional>
#include <set>
#include <string>

#include "api/services.hpp"
#include "api/sync_clock.hpp"
#include "api/sync_tables.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

class ChangeFeed {
  public:
    // `clock` belongs to the caller's transaction; `device_id` names the device a push came
    // from (none for the web's own requests).
    ChangeFeed(Db& db, SyncClock& clock, std::string org_id,
               std::optional<std::string> device_id = std::nullopt)
        : db_(db), clock_(clock), org_id_(std::move(org_id)), device_id_(std::move(device_id)) {}

    Result<void> row(const SyncTable& table, const std::string& id, const std::string& operation,
                     const std::optional<std::string>& outlet_id, int64_t seen = 0);
    // For rows that keep their own clock column: draw the value, write it, then feed the row
    // under it.
    int64_t draw(int64_t seen = 0) { return clock_.next(seen); }
    Result<void> row_at(const SyncTable& table, const std::string& id, const std::string& operation,
                        const std::optional<std::string>& outlet_id, int64_t hlc);

    // A deleted row: the feed keeps it as it was, so a device knows what goes.
    Result<void> removed(const SyncTable& table, const std::string& id,
                         const std::optional<std::string>& outlet_id, const nlohmann::json& row);

    int64_t fed() const { return fed_; }
    const std::set<std::string>& tables() const { return tables_; }

  private:
    Db& db_;
    SyncClock& clock_;
    std::string org_id_;
    std::optional<std::string> device_id_;
    int64_t fed_ = 0;
    std::set<std::string> tables_;
};

// What a write transaction with feed entries hands back for the announcement.
struct FedChanges {
    int64_t server_hlc = 0;
    std::set<std::string> tables;
};

void announce(Services& s, const std::string& org_id, const FedChanges& fed);

// Runs `f(Db&, ChangeFeed&)` (answering std::expected<T, HttpError>) in one write transaction
// with the organisation's clock loaded and saved; announces the fed tables after the commit.
template <class F>
auto write_with_feed(Services& s, const std::string& org_id, F&& f)
    -> std::invoke_result_t<F, Db&, ChangeFeed&> {
    using R = std::invoke_result_t<F, Db&, ChangeFeed&>;
    FedChanges fed;
    R result = s.store.write([&](Db& db) -> R {
        auto clock = SyncClock::load(db, org_id, s.now());
        if (!clock) return std::unexpected(HttpError{500, clock.error()});
        ChangeFeed feed(db, *clock, org_id);
        R r = f(db, feed);
        if (!r) return r;
        if (feed.fed() > 0) {
            if (auto saved = clock->save(db); !saved)
                return std::unexpected(HttpError{500, saved.error()});
            fed = {clock->last(), feed.tables()};
        }
        return r;
    });
    if (result && !fed.tables.empty()) announce(s, org_id, fed);
    return result;
}

}  // namespace quilby::server
