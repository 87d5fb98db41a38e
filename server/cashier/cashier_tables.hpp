#pragma once
// The food outlet's tables and the promotions, in the devices' layout, for the server's own
// writes and their feed entries (read_row, write_row).
#include "api/principal.hpp"
#include "api/sync_tables.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

// The notes of a table merged into another: the tables page reads it to name the main table.
inline constexpr std::string_view MERGED_MARK = "Digabung ke meja utama";

const SyncTable& fnb_tables_table();
const SyncTable& promotions_table();

// A table of the organisation at an outlet the user works in, as stored: 404 for an unknown
// table or another organisation's, 403 for an outlet the user does not work in.
std::expected<nlohmann::json, HttpError> user_table(Db& db, const Principal& p,
                                                    const std::string& id);

}  // namespace quilby::server
