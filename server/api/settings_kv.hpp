#pragma once
// Server-wide switches kept in the database (server_settings).
#include <string>

#include "api/services.hpp"

namespace quilby::server {

bool otp_enabled(Services& s);
Result<void> set_server_setting(Services& s, const std::string& key, const std::string& value);

}  // namespace quilby::server
