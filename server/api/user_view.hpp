#pragma once
// The `User` object as the pages read it (sign-in answers, GET /users/me).
#include <nlohmann/json.hpp>
#include <string>

#include "store/db.hpp"

namespace quilby::server {

// Its JSON text as the store writes it, members in name order like a dumped json object: the
// profile is read every minute by every open window, so it skips the tree.
Result<std::string> user_view_text(Db& db, const std::string& user_id);
Result<nlohmann::json> user_json(Db& db, const std::string& user_id);

}  // namespace quilby::server
