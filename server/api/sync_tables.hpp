#pragma once
// The synced tables as the devices lay them out: every column in the device's order, its kind
// and its default. The server's copies (store/sync_schema.hpp) use the same names, so rows go
// out as they are stored, and pushed rows are checked and completed column by column.
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "store/db.hpp"

namespace quilby::server {

enum class ColumnKind { text, real, integer, flag, json_text };

struct SyncColumn {
    std::string_view name;
    ColumnKind kind;
    // Written when a row does not give the column. nullptr: NULL; REQUIRED: the row must give
    // it; NOW: the time of the write.
    const char* fallback = nullptr;
};

inline constexpr const char* REQUIRED = "\x01required";
inline constexpr const char* NOW = "\x01now";

struct SyncTable {
    std::string_view name;
    std::span<const SyncColumn> columns;  // the device's columns, in its order
    // Server-only scoping columns beside them.
    bool extra_org_id = false;
    bool extra_outlet_id = false;
    bool outlet_scoped = false;  // rows name an outlet (`outlet_id`, own or extra)
};

// The fifteen tables that snapshots answer; nullptr for any other name.
const SyncTable* snapshot_table(std::string_view name);
// The seventeen names a device keeps in step (pulls may name them).
bool is_synced_table(std::string_view name);

// A pushed value as the column stores it; an error text when its type does not fit.
std::expected<SqlValue, std::string> column_value(const SyncColumn& column,
                                                  const nlohmann::json& value);

// Writes one whole row: every column of the table from `row` (missing ones take their
// fallback), plus org_id/outlet_id where the table keeps them apart. Replaces a row with the
// same id.
Result<void> write_row(Db& db, const SyncTable& table, const nlohmann::json& row,
                       const std::string& org_id, const std::optional<std::string>& outlet_id,
                       const std::string& now_iso);
// The stored row under the device's column names; none when absent.
Result<std::optional<nlohmann::json>> read_row(Db& db, const SyncTable& table,
                                               const std::string& id);
// "SELECT <device columns> FROM <table>" for queries that add their own conditions.
std::string select_columns(const SyncTable& table);
nlohmann::json row_json(const SyncTable& table, const Row& row);

}  // namespace quilby::server
