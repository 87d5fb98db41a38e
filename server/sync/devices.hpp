#pragma once
// Sync devices: each installation registers once and is bound to the organisation of the user
// who registered it; every push and pull names a device of the caller's organisation.
#include <nlohmann/json.hpp>
#include <string>

#include "api/principal.hpp"
#include "http/exchange.hpp"
#include "store/db.hpp"

namespace quilby::server {

struct SyncDevice {
    std::string id;
    std::string org_id;
    nlohmann::json view;  // as /sync/status answers it
};

enum class UnknownDevice { not_found, forbidden };

// The device, checked against the caller's organisation: another organisation's device is a
// 403; an unknown one is a 404 or a 403 as the caller asks.
std::expected<SyncDevice, HttpError> device_of(Db& db, const Principal& p,
                                               const std::string& device_id, UnknownDevice unknown);

}  // namespace quilby::server
