/*
 * Compares the columns a database really has with the declaration in config/synced_tables.json and
 * words each difference as a line of text. synced_declaration loads the JSON, and
 * schema_differences takes one table from it with the stored columns. Columns are matched by
 * position, so order counts as much as name, type and default. An empty result means that the
 * table agrees.
 */
#include "support/synced_schema.hpp"

#include <fstream>
#include <stdexcept>

namespace quilby::test {
namespace {

using nlohmann::json;

// An explicit "sql" entry wins over the type. Any type other than integer, flag or real is stored
// as TEXT.
std::string sql_type(const json& column) {
    if (column.contains("sql")) return column["sql"].get<std::string>();
    const std::string type = column.at("type").get<std::string>();
    if (type == "integer" || type == "flag") return "INTEGER";
    if (type == "real") return "REAL";
    return "TEXT";
}

// A declared default and a DEFAULT clause name the same value: 'pcs' and "pcs", 0 and 0.0.
bool same_default(const json& declared, const std::string& sql) {
    if (declared.is_string()) return sql == "'" + declared.get<std::string>() + "'";
    // The declared value is not a string here, so a missing or quoted stored default cannot match
    // it.
    if (sql.empty() || sql.front() == '\'') return false;
    try {
        // Compared as numbers, because as text 0 and 0.0 would differ.
        return std::stod(sql) == declared.get<double>();
    } catch (const std::exception&) {
        // stod throws on text such as datetime('now'); that counts as a difference, not as an
        // error.
        return false;
    }
}

// The first rule that fits decides: required, then default_now, then default, then plain nullable.
// Empty text means the column agrees.
std::string default_difference(const json& c, const ColumnInfo& a, TimeFill time) {
    const std::string name = c.at("name").get<std::string>();
    if (c.value("required", false)) {
        // The primary key is the one required column SQLite reports as nullable.
        if (name != "id" && (!a.not_null || !a.default_sql.empty()))
            return name + ": declared required, stored " + (a.not_null ? "" : "nullable ") +
                   (a.default_sql.empty() ? "" : "with DEFAULT " + a.default_sql);
        return {};
    }
    if (c.value("default_now", false)) {
        // A table may leave the time to whoever writes the row: the server always does; a
        // device's column must then at least allow it to be left out.
        const bool left_to_writer =
            a.default_sql.empty() && (time == TimeFill::by_writer || !a.not_null);
        // With no stored default, a nullable column passes for either kind of writer, but a NOT
        // NULL one passes only with TimeFill::by_writer.
        if (a.default_sql != "datetime('now')" && !left_to_writer)
            return name + ": declared default now, stored DEFAULT '" + a.default_sql + "'";
        return {};
    }
    if (c.contains("default")) {
        if (!same_default(c["default"], a.default_sql))
            return name + ": declared default " + c["default"].dump() + ", stored DEFAULT '" +
                   a.default_sql + "'";
        return {};
    }
    // A column with none of the three marks must be nullable and have no default, so a stricter
    // stored column is reported too.
    if (a.not_null || !a.default_sql.empty())
        return name + ": declared nullable without default, stored " +
               (a.not_null ? "NOT NULL " : "") + a.default_sql;
    return {};
}

}  // namespace

// The source folder is fixed when the tests are compiled, so the file is found from any working
// directory.
json synced_declaration() {
    std::ifstream in(std::string(QUILBY_SOURCE_DIR) + "/config/synced_tables.json");
    if (!in) throw std::runtime_error("config/synced_tables.json is missing");
    return json::parse(in);
}

// The extra names are expected after the declared columns, in their own order.
std::vector<std::string> schema_differences(const json& table,
                                            const std::vector<ColumnInfo>& actual,
                                            const std::vector<std::string>& extra, TimeFill time) {
    std::vector<std::string> out;
    const std::string t = table.at("name").get<std::string>();
    const json& columns = table.at("columns");
    const size_t expected = columns.size() + extra.size();
    // Runs to the longer of the two lists, so both missing and surplus columns are reported. With
    // 5 declared, 2 extra and 6 stored, index 6 is past the stored ones and names extra[6 - 5],
    // the second extra.
    for (size_t i = 0; i < std::max(expected, actual.size()); ++i) {
        if (i >= actual.size()) {
            const std::string missing = i < columns.size()
                                            ? columns[i].at("name").get<std::string>()
                                            : extra[i - columns.size()];
            out.push_back(t + "." + missing + ": declared, not stored");
            continue;
        }
        const ColumnInfo& a = actual[i];
        if (i >= expected) {
            out.push_back(t + "." + a.name + ": stored, not declared");
            continue;
        }
        // Extra columns are checked by name only, as they have no declared type or default to
        // compare.
        if (i >= columns.size()) {
            if (a.name != extra[i - columns.size()])
                out.push_back(t + ": column " + std::to_string(i) + " is " + a.name +
                              ", the server's " + extra[i - columns.size()] + " expected");
            continue;
        }
        const json& c = columns[i];
        const std::string name = c.at("name").get<std::string>();
        // Type and default are skipped when the names differ, since they would be compared with
        // another column's. One column inserted in the middle shifts the rest, so a single change
        // can give several lines.
        if (a.name != name) {
            out.push_back(t + ": column " + std::to_string(i) + " is " + a.name + ", declared " +
                          name);
            continue;
        }
        if (a.type != sql_type(c))
            out.push_back(t + "." + name + ": declared " + sql_type(c) + ", stored " + a.type);
        if (auto d = default_difference(c, a, time); !d.empty()) out.push_back(t + "." + d);
    }
    return out;
}

}  // namespace quilby::test
