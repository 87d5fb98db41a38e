#pragma once
// Schema of purchasing: the suppliers each outlet buys from. A supplier's name is its key within
// its outlet, compared without case.
#include <string_view>

namespace quilby::server {

inline constexpr std::string_view SUPPLIERS_SCHEMA = R"SQL(
CREATE TABLE suppliers (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL,
  name TEXT NOT NULL, category TEXT, contact_person TEXT, phone TEXT, email TEXT, address TEXT,
  city TEXT, province TEXT, is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL
);
CREATE UNIQUE INDEX suppliers_name ON suppliers(org_id, outlet_id, name COLLATE NOCASE);
)SQL";

}  // namespace quilby::server
