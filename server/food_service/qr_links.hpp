#pragma once
// A table's QR ordering link: the token in the table's row, the guest address it stands for,
// and the guest session open on it. A session counts while it is open on the table's current
// token and its order, if it has one, is still unpaid.
#include <nlohmann/json.hpp>
#include <string>

#include "api/services.hpp"
#include "http/exchange.hpp"
#include "store/db.hpp"

namespace quilby::server {

std::string qr_url(const Services& s, const std::string& token);

// The open session of the table ({id, guest_name, guest_count, started_at, transaction_id,
// transaction_status}), or null.
std::expected<nlohmann::json, HttpError> active_qr_session(Db& db, const std::string& table_id);

}  // namespace quilby::server
