#pragma once
// The base of plain back-office records: list (paged), read, create, update, delete and status
// actions over a real table with typed, validated columns, scoped to the organisation and, for
// outlet tables, the outlet. A domain declares its table and calls register_resource; its own
// migration creates the table with `id`, `org_id`, (`outlet_id`,) `created_at`, `updated_at`
// (unless the shape says it keeps no change time) and the declared columns, and the constraints its
// reports rely on.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/api.hpp"
#include "api/sync_tables.hpp"

namespace quilby::server {

class ChangeFeed;

enum class ColumnType {
    text,
    integer,
    money,  // whole rupiah, an INTEGER column
    real,
    boolean,  // 0 or 1 in the table, true or false on the wire
    date,     // "YYYY-MM-DD"
    json,     // any JSON value, kept as its text
};

// `on_create`: an update may repeat the stored value but not change it. `initial`: set by a
// create, then changed only by the domain's own actions; an update's value is ignored, so a
// page that sends back the whole record it read never undoes a change made since.
enum class Writable { always, on_create, initial, never };

struct Column {
    std::string name;
    ColumnType type = ColumnType::text;
    bool required = false;  // a create must give it
    bool nullable = true;
    Writable writable = Writable::always;
    std::optional<nlohmann::json> fallback;  // written when a create does not give it
    std::vector<std::string> allowed;        // text: the values it may take
    // Numbers: the value; text: its length.
    std::optional<double> min;
    std::optional<double> max;
    bool filter = false;    // `?name=` matches exactly; a date also takes `name_from`/`name_to`
    bool search = false;    // `?search=` matches part of it
    bool sortable = false;  // `?sort=name` or `?sort=-name`
};

enum class RecordScope { organisation, outlet };

enum class ResourceOp { list, read, create, update, remove, action };

struct StatusAction {
    std::string name;    // POST {path}/:id/{name}
    std::string status;  // the new value of the status column
};

// A read-only field of every answered row, computed by an SQL expression over the table's
// row (a comparison, a subquery of a related table); the shape's own text, never a request's.
struct DerivedField {
    std::string name;
    ColumnType type = ColumnType::text;
    std::string sql;
};

// POST {path}/:id/{name}: runs in a write's transaction on a row the caller may reach (the
// change time is set after it); the answer is the row afterwards.
struct RowAction {
    std::string name;
    std::function<std::expected<void, HttpError>(Db&, const Principal&, const std::string& id,
                                                 const nlohmann::json& body)>
        apply;
};

struct TableSpec {
    std::string path;   // "/accounting/accounts"
    std::string table;  // the SQL table
    RecordScope scope = RecordScope::organisation;
    bool all_outlets_list = false;  // an outlet-less list covers every outlet the user may see
    std::vector<Column> columns;
    std::vector<DerivedField> derived;
    std::string sort = "created_at DESC";  // the list's order when none is asked for
    std::string status_column;             // what the actions set
    std::vector<StatusAction> actions;
    std::vector<RowAction> row_actions;
    bool read_only = false;
    // Extra rights per operation (roles, permissions); the default allows every member.
    std::function<std::expected<void, HttpError>(const Principal&, ResourceOp)> guard;
    // Approval surfaces for writes ("products.delete"); empty: no approval needed.
    std::string create_surface, update_surface, delete_surface;
    std::string event;  // published as {"type": event, "action", "id"} after writes
    // The table's layout when devices keep it in step: every write enters the change feed.
    const SyncTable* synced = nullptr;
    // False for a table without `updated_at` (a device layout that keeps no change time).
    bool change_time = true;
    // Runs in a delete's transaction before the row goes, so rows that point at it let go
    // first (their feed entries then come before the delete's).
    std::function<std::expected<void, HttpError>(Db&, ChangeFeed*, const Principal&,
                                                 const std::string& id)>
        before_delete;
};

// A shape whose names are not plain identifiers, or whose sort, status column or actions name
// no column, is a programming error: it aborts at start.
void register_resource(Api& api, TableSpec shape);

}  // namespace quilby::server
