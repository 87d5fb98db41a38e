#pragma once
#include "store/db.hpp"

namespace quilby::server {

// Brings the schema up to date; each version runs in its own transaction, once.
Result<void> apply_migrations(Db& db);

}  // namespace quilby::server
