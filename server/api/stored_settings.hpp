#pragma once
// Business settings the settings page saves (receipt template, payment methods, the shop's
// QRIS, complimentary rules), one JSON value per organisation, outlet ('' for the whole
// organisation) and key in payment_settings; and who may save them.
#include <optional>
#include <string>
#include <string_view>

#include "api/principal.hpp"
#include "api/services.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

inline constexpr std::string_view ORGANISATION_WIDE = "";

// The stored value; none when nothing (or no readable JSON) is stored.
std::expected<std::optional<json>, HttpError> read_stored_setting(Db& db, const std::string& org_id,
                                                                  std::string_view outlet_id,
                                                                  std::string_view key);
std::expected<void, HttpError> write_stored_setting(Db& db, const Services& s,
                                                    const std::string& org_id,
                                                    std::string_view outlet_id,
                                                    std::string_view key, const json& value);
std::expected<void, HttpError> delete_stored_setting(Db& db, const std::string& org_id,
                                                     std::string_view outlet_id,
                                                     std::string_view key);

// A save of the settings page: the user may open the page (its menu rule), and the action's
// surface passes the approval guard. Call it inside the save's own write transaction.
std::expected<void, HttpError> settings_save_allowed(Db& db, const Services& s, const Principal& p,
                                                     std::string_view surface);
// The same for the owner's own settings: only the Owner saves them.
std::expected<void, HttpError> owner_save_allowed(Db& db, const Services& s, const Principal& p,
                                                  std::string_view surface);

}  // namespace quilby::server
