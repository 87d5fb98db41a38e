/*
 * Moves synced rows between JSON and SQL, driven by a table declaration parsed once per process.
 * synced_tables holds the parsed tables, and the SQL text is built from their column lists. On the
 * way in, column_value checks and converts each field and write_row upserts the row; on the way
 * out, select_columns and row_json pair values with names by position. same_as_stored uses the
 * same conversion to tell whether a row would bring anything new.
 */
#include "api/sync_tables.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace quilby::config {
// extern gives the constant external linkage; a plain const at namespace scope would be private to
// its own translation unit.
extern const std::string_view SYNCED_TABLES_JSON;
}

namespace quilby::server {
namespace {

using K = ColumnKind;
using json = nlohmann::json;

// An unknown type throws, which synced_tables turns into an abort at first use.
ColumnKind kind_of(const std::string& type) {
    if (type == "text") return K::text;
    if (type == "real") return K::real;
    if (type == "integer") return K::integer;
    if (type == "flag") return K::flag;
    if (type == "json") return K::json_text;
    throw std::invalid_argument("unknown column type " + type);
}

// Converts a declared default once, at load time. A default whose JSON type does not fit the
// column kind throws here and so also stops the process.
SqlValue literal(ColumnKind kind, const json& v) {
    switch (kind) {
        case K::integer:
        case K::flag:
            return v.get<int64_t>();
        case K::real:
            return v.get<double>();
        default:
            return v.get<std::string>();
    }
}

std::vector<SyncTable> read_declaration() {
    std::vector<SyncTable> out;
    const json declaration = json::parse(config::SYNCED_TABLES_JSON);
    for (const auto& t : declaration.at("tables")) {
        const std::string sync = t.at("sync").get<std::string>();
        if (sync == "local") continue;  // written on devices only
        SyncTable table{t.at("name").get<std::string>()};
        table.snapshot = sync == "snapshot";
        table.outlet_scoped = t.value("outlet_scoped", false);
        // Each flag is combined with its earlier value, so a later entry in the list cannot reset
        // it. Other names are ignored.
        for (const auto& extra : t.value("server_columns", json::array())) {
            table.extra_org_id = table.extra_org_id || extra == "org_id";
            table.extra_outlet_id = table.extra_outlet_id || extra == "outlet_id";
        }
        for (const auto& c : t.at("columns")) {
            SyncColumn column{c.at("name").get<std::string>(),
                              kind_of(c.at("type").get<std::string>())};
            // The order sets the precedence: a required column ignores any default, and
            // default_now wins over a fixed default.
            if (c.value("required", false)) {
                column.fallback = Fallback::required;
            } else if (c.value("default_now", false)) {
                column.fallback = Fallback::now;
            } else if (c.contains("default")) {
                column.fallback = Fallback::value;
                column.value = literal(column.kind, c["default"]);
            }
            table.columns.push_back(std::move(column));
        }
        out.push_back(std::move(table));
    }
    return out;
}

// A column with neither kind of default gets NULL.
SqlValue fallback_value(const SyncColumn& c, const std::string& now_iso) {
    switch (c.fallback) {
        case Fallback::now:
            return now_iso;
        case Fallback::value:
            return c.value;
        default:
            return nullptr;
    }
}

// Columns come in declaration order, then org_id, then outlet_id; write_row must push its
// arguments in this same order. Columns id and name plus org_id give "(id, name, org_id) VALUES
// (?, ?, ?)" and "SET name = excluded.name, org_id = excluded.org_id".
std::string insert_sql(const SyncTable& t) {
    std::string names, marks, updates;
    auto add = [&](std::string_view name) {
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += name;
        marks += "?";
        // id is the conflict key and is not updated, so a table needs at least one other column
        // for the SET list.
        if (name != "id") {
            if (!updates.empty()) updates += ", ";
            updates += std::string(name) + " = excluded." + std::string(name);
        }
    };
    for (const auto& c : t.columns) add(c.name);
    if (t.extra_org_id) add("org_id");
    if (t.extra_outlet_id) add("outlet_id");
    return "INSERT INTO " + std::string(t.name) + " (" + names + ") VALUES (" + marks +
           ") ON CONFLICT(id) DO UPDATE SET " + updates;
}

// A stored 12000.0 goes out as 12000, while 12.5 stays a real. The 9.0e15 bound lies below 2^53,
// up to which a double holds whole numbers exactly, so the cast loses nothing.
json sql_json(const SqlValue& v) {
    if (const auto* n = std::get_if<int64_t>(&v.v)) return *n;
    if (const auto* d = std::get_if<double>(&v.v)) {
        // Whole amounts go out as integers, as the devices wrote them.
        if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.0e15)
            return static_cast<int64_t>(*d);
        return *d;
    }
    if (const auto* s = std::get_if<std::string>(&v.v)) return *s;
    return nullptr;
}

}  // namespace

// The static is initialised once, even with several threads calling. The vector does not change
// afterwards, so pointers into it stay valid while the server runs.
const std::vector<SyncTable>& synced_tables() {
    // Built in at build time: a declaration that does not read is a build fault, found by the
    // first test that starts a server.
    static const std::vector<SyncTable> tables = [] {
        try {
            return read_declaration();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "config/synced_tables.json: %s\n", e.what());
            std::abort();
        }
    }();
    return tables;
}

// Returns null for an unknown name and also for a table declared "local", since read_declaration
// left those out.
const SyncTable* synced_table(std::string_view name) {
    for (const auto& t : synced_tables())
        if (t.name == name) return &t;
    return nullptr;
}

const SyncTable* snapshot_table(std::string_view name) {
    const SyncTable* t = synced_table(name);
    return t && t->snapshot ? t : nullptr;
}

// Null becomes SQL NULL for any kind, even for a required column; write_row therefore tests for
// null before it calls this.
std::expected<SqlValue, std::string> column_value(const SyncColumn& c, const json& value) {
    if (value.is_null()) return SqlValue();
    switch (c.kind) {
        case K::text:
            if (value.is_string()) return SqlValue(value.get<std::string>());
            break;
        case K::real:
            // The JSON library stores a parsed non-negative integer as unsigned, so 5 becomes 5.0
            // here while -5 stays an integer. same_value treats both forms as numbers.
            if (value.is_number_integer() && value.is_number_unsigned())
                return SqlValue(static_cast<double>(value.get<uint64_t>()));
            if (value.is_number_integer()) return SqlValue(value.get<int64_t>());
            if (value.is_number()) return SqlValue(value.get<double>());
            break;
        case K::integer:
            // A value above the int64_t maximum is refused rather than wrapped to a negative one.
            // A real such as 2.0 fits none of these tests and is refused too.
            if (value.is_number_unsigned() &&
                value.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max()))
                return SqlValue(static_cast<int64_t>(value.get<uint64_t>()));
            if (value.is_number_integer() && !value.is_number_unsigned())
                return SqlValue(value.get<int64_t>());
            if (value.is_boolean()) return SqlValue(value.get<bool>() ? 1 : 0);
            break;
        case K::flag:
            if (value.is_boolean()) return SqlValue(value.get<bool>() ? 1 : 0);
            // Any non-zero number counts as set: 2 is stored as 1, and 0.0 as 0.
            if (value.is_number()) return SqlValue(value.get<double>() != 0 ? 1 : 0);
            break;
        case K::json_text:
            // A string is taken as already serialised text and stored unchanged; only objects and
            // arrays are dumped. Plain numbers and booleans are refused.
            if (value.is_string()) return SqlValue(value.get<std::string>());
            if (value.is_object() || value.is_array()) return SqlValue(value.dump());
            break;
    }
    return std::unexpected("kolom " + std::string(c.name) + " tidak valid");
}

Result<void> write_row(Db& db, const SyncTable& t, const json& row, const std::string& org_id,
                       const std::optional<std::string>& outlet_id, const std::string& now_iso) {
    SqlArgs args;
    args.reserve(t.columns.size() + 2);
    for (const auto& c : t.columns) {
        const auto it = row.find(std::string(c.name));
        // A missing key and an explicit null are treated alike. An update that leaves out a column
        // therefore resets it to its fallback instead of keeping the stored value.
        if (it == row.end() || it->is_null()) {
            if (c.fallback == Fallback::required) return fail("kolom " + c.name + " wajib diisi");
            args.push_back(fallback_value(c, now_iso));
            continue;
        }
        auto v = column_value(c, *it);
        if (!v) return fail(v.error());
        args.push_back(std::move(*v));
    }
    // These two come from the arguments of the call, not from the row, and must stay last to match
    // insert_sql.
    if (t.extra_org_id) args.emplace_back(org_id);
    if (t.extra_outlet_id) args.emplace_back(outlet_id);
    auto r = db.run(insert_sql(t), args);
    if (!r) return fail(r.error());
    return {};
}

// The column order here is what row_json relies on; a row selected in another order would get its
// values under the wrong names.
std::string select_columns(const SyncTable& t) {
    std::string out = "SELECT ";
    for (size_t i = 0; i < t.columns.size(); ++i) {
        if (i) out += ", ";
        out += t.columns[i].name;
    }
    return out + " FROM " + std::string(t.name);
}

json row_json(const SyncTable& t, const Row& row) {
    json out = json::object();
    for (size_t i = 0; i < t.columns.size(); ++i)
        out[std::string(t.columns[i].name)] = sql_json(row.values.at(i));
    return out;
}

Result<std::optional<json>> read_row(Db& db, const SyncTable& t, const std::string& id) {
    // A missing row is a successful empty result, apart from a failed query.
    auto row = db.one(select_columns(t) + " WHERE id = ?", {id});
    if (!row) return fail(row.error());
    if (!*row) return std::optional<json>{};
    return std::optional<json>(row_json(t, **row));
}

namespace {

std::optional<double> number_of(const SqlValue& v) {
    if (const auto* n = std::get_if<int64_t>(&v.v)) return static_cast<double>(*n);
    if (const auto* d = std::get_if<double>(&v.v)) return *d;
    return std::nullopt;
}

// Numbers compare by value, so an integer 5 equals a real 5.0; comparing the variants directly
// would call them different. A number never equals text or NULL, while two NULLs are equal.
bool same_value(const SqlValue& a, const SqlValue& b) {
    const auto x = number_of(a), y = number_of(b);
    if (x || y) return x && y && *x == *y;
    return a.v == b.v;
}

}  // namespace

Result<bool> same_as_stored(Db& db, const SyncTable& t, const std::string& id, const json& row) {
    std::vector<const SyncColumn*> columns;
    std::string sql;
    // Only columns present in the pushed row are selected and compared; keys that are not declared
    // columns have no effect. The columns list remembers which result position belongs to which
    // column.
    for (const auto& c : t.columns) {
        if (!row.contains(c.name)) continue;
        sql += sql.empty() ? "SELECT " : ", ";
        sql += c.name;
        columns.push_back(&c);
    }
    // With no declared column to compare, the answer is true without a query, whether or not the
    // id is stored.
    if (columns.empty()) return true;
    auto stored = db.one(sql + " FROM " + t.name + " WHERE id = ?", {id});
    if (!stored) return fail(stored.error());
    if (!*stored) return false;
    for (size_t i = 0; i < columns.size(); ++i) {
        auto pushed = column_value(*columns[i], row.at(columns[i]->name));
        // A value that does not convert counts as a difference, not as an error, and its message
        // is dropped.
        if (!pushed || !same_value(*pushed, (*stored)->values.at(i))) return false;
    }
    return true;
}

}  // namespace quilby::server
