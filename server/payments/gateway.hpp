#pragma once
// The simulated gateway's side of a charge that only its customer or the test controls decide.
#include <string>

#include "api/services.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

// Marks a pending charge PAID, EXPIRED or FAILED (the caller checked which); the charge as the
// checkout reads it, 404 for an unknown charge, 409 when it was no longer pending.
std::expected<json, HttpError> settle_charge(Services& s, const std::string& id,
                                             const std::string& status);

}  // namespace quilby::server
