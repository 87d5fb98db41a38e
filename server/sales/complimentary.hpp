#pragma once
// The organisation's complimentary settings, which the marking and its report both read.
#include <string>

#include "http/exchange.hpp"
#include "store/db.hpp"

namespace quilby::server {

// {categories: [{id, label}], require_manager_pin and the limits}: stored by the settings page
// under "complimentary", the defaults otherwise. A limit of -1 is none.
std::expected<json, HttpError> comp_settings(Db& db, const std::string& org_id);

}  // namespace quilby::server
