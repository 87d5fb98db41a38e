#pragma once
// The `User` object as the pages read it (sign-in answers, GET /users/me).
#include <nlohmann/json.hpp>

#include "store/db.hpp"

namespace quilby::server {

Result<nlohmann::json> user_json(Db& db, const std::string& user_id);

}  // namespace quilby::server
