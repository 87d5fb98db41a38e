#pragma once
// Applying one push from a device, inside the caller's write transaction. A device may send
// what its sale and payment writers write: new sales, their lines and payments, voids of its
// sales, and stock deltas, each under the rules of the route that makes the same change.
// Everything else, and any row of another organisation or of an outlet the user may not work
// in, comes back as a conflict with resolution "rejected"; a refused sale takes its lines,
// payments and stock deltas in the same push with it.
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "api/principal.hpp"
#include "api/services.hpp"
#include "api/sync_clock.hpp"
#include "store/db.hpp"

namespace quilby::server {

struct PushResult {
    nlohmann::json conflicts = nlohmann::json::array();
    int64_t accepted = 0;  // applied now or already applied before
    int64_t fed = 0;       // changes that entered the feed
    std::set<std::string> tables;
};

// `changes` is the request's list. An error text is a store failure: the caller rolls back.
Result<PushResult> apply_push(const Services& s, Db& db, const Principal& p,
                              const std::string& device_id, SyncClock& clock,
                              const nlohmann::json& changes, const std::string& now_iso);

}  // namespace quilby::server
