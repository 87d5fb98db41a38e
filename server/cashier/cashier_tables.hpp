#pragma once
// The food outlet's tables and the promotions, in the devices' layout, for the server's own
// writes and their feed entries (read_row, write_row).
#include "api/sync_tables.hpp"

namespace quilby::server {

const SyncTable& fnb_tables_table();
const SyncTable& promotions_table();

}  // namespace quilby::server
