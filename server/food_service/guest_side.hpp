#pragma once
// The guests' side of QR ordering, which the cloud service would serve on the link's pages:
// opening a session on a table's current link, ordering from it (a pending dine-in sale of the
// table, source "qr", on the kitchen display at once), and calling a waiter. Tests drive it
// through the test controls; an ended link or session is refused.
#include <nlohmann/json.hpp>

#include "api/services.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

// {token, guest_name?, guest_count?} -> {session_id, table_id, table_number, outlet_id}
std::expected<nlohmann::json, HttpError> open_guest_session(Services& s,
                                                            const nlohmann::json& body);
// {session_id, items: [{variant_id, quantity, notes?}], notes?}
//   -> {transaction_id, transaction_number, kitchen_order_id}
std::expected<nlohmann::json, HttpError> place_guest_order(Services& s, const nlohmann::json& body);
// {token, call_type ("waiter", "bill", "help" or another), message?}
std::expected<nlohmann::json, HttpError> raise_waiter_call(Services& s, const nlohmann::json& body);
// {seconds}: the kitchen order arrived that much earlier.
std::expected<nlohmann::json, HttpError> backdate_kitchen_order(Services& s,
                                                                const std::string& order_id,
                                                                const nlohmann::json& body);

}  // namespace quilby::server
