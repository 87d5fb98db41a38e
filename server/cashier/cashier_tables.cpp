#include "cashier/cashier_tables.hpp"

namespace quilby::server {

const SyncTable& fnb_tables_table() { return *synced_table("fnb_tables"); }
const SyncTable& promotions_table() { return *synced_table("promotions"); }

}  // namespace quilby::server
