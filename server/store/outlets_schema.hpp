#pragma once
// Outlet details the outlet form keeps beside the first columns: the province, and whether an
// outlet of a fuel-station organisation is a separate final-tax fuel-sales location.
#include <string_view>

namespace quilby::server {

inline constexpr std::string_view OUTLET_DETAILS_SCHEMA = R"SQL(
ALTER TABLE outlets ADD COLUMN province TEXT NOT NULL DEFAULT '';
ALTER TABLE outlets ADD COLUMN is_bbm_final_location INTEGER NOT NULL DEFAULT 0;
)SQL";

}  // namespace quilby::server
