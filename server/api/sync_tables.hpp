#pragma once
// The synced tables as the devices lay them out, read from their one declaration
// (config/synced_tables.json, built in): every column in the device's order, its kind and its
// fallback. The server's copies (store/*_schema.hpp) use the same names, so rows go out as they
// are stored, and pushed rows are checked and completed column by column.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/db.hpp"

namespace quilby::server {

enum class ColumnKind { text, real, integer, flag, json_text };

// What a written row that leaves the column out gets.
enum class Fallback { null, required, now, value };

struct SyncColumn {
    std::string name;
    ColumnKind kind = ColumnKind::text;
    Fallback fallback = Fallback::null;
    SqlValue value;  // the fallback when it is Fallback::value
};

struct SyncTable {
    std::string name;
    std::vector<SyncColumn> columns;  // the device's columns, in its order
    // Server-only scoping columns beside them.
    bool extra_org_id = false;
    bool extra_outlet_id = false;
    bool outlet_scoped = false;  // rows name an outlet (`outlet_id`, own or extra)
    bool snapshot = false;       // answered by snapshots, not only pulled
};

// The tables of config/synced_tables.json that a device keeps in step, in its order
// (parents before children): the snapshot tables, then those only pulled.
const std::vector<SyncTable>& synced_tables();
// The tables that snapshots answer; nullptr for any other name.
const SyncTable* snapshot_table(std::string_view name);
// Any table a device keeps in step (pulls may name them); nullptr for any other name.
const SyncTable* synced_table(std::string_view name);
inline bool is_synced_table(std::string_view name) { return synced_table(name) != nullptr; }

// A pushed value as the column stores it; an error text when its type does not fit.
std::expected<SqlValue, std::string> column_value(const SyncColumn& column,
                                                  const nlohmann::json& value);

// Writes one whole row: every column of the table from `row` (missing ones take their
// fallback), plus org_id/outlet_id where the table keeps them apart. Replaces a row with the
// same id.
Result<void> write_row(Db& db, const SyncTable& table, const nlohmann::json& row,
                       const std::string& org_id, const std::optional<std::string>& outlet_id,
                       const std::string& now_iso);
// Whether the stored row holds every column of `row` as given (a row sent again is the same
// change; one with other contents is a conflict, never an overwrite). False when absent.
Result<bool> same_as_stored(Db& db, const SyncTable& table, const std::string& id,
                            const nlohmann::json& row);
// The stored row under the device's column names; none when absent.
Result<std::optional<nlohmann::json>> read_row(Db& db, const SyncTable& table,
                                               const std::string& id);
// "SELECT <device columns> FROM <table>" for queries that add their own conditions.
std::string select_columns(const SyncTable& table);
nlohmann::json row_json(const SyncTable& table, const Row& row);

}  // namespace quilby::server
