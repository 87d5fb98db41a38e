// The device's tables after every migration are the ones the synced-table declaration lists.
#include <gtest/gtest.h>

#include <functional>

#include "store_support.hpp"
#include "support/synced_schema.hpp"

namespace quilby::test {
namespace {

using nlohmann::json;

std::vector<ColumnInfo> device_columns(database::DbState& state, const std::string& table) {
    std::vector<ColumnInfo> out;
    for (const auto& row : query_ok(state,
                                    "SELECT name, type, \"notnull\", dflt_value FROM "
                                    "pragma_table_info(?)",
                                    json::array({table}))) {
        out.push_back({row["name"].get<std::string>(), row["type"].get<std::string>(),
                       row["notnull"].get<int>() != 0,
                       row["dflt_value"].is_null() ? "" : row["dflt_value"].get<std::string>()});
    }
    return out;
}

// The walk starts from the declaration, so a device table that the declaration does not list is
// not looked at here.
TEST(SyncedTables, DeviceSchemaIsTheDeclaration) {
    OpenStore store;
    const json declaration = synced_declaration();
    // An empty list would let the loop below pass without comparing anything.
    ASSERT_FALSE(declaration.at("tables").empty());
    for (const auto& table : declaration["tables"]) {
        const auto differences =
            schema_differences(table, device_columns(store.state(), table["name"]));
        // Reported one by one without stopping, so one run shows the differences of all tables.
        for (const auto& d : differences) ADD_FAILURE() << d;
    }
}

// The comparison itself: a column dropped, renamed, retyped or given another default on
// either side is reported.
TEST(SyncedTables, EveryKindOfDriftIsReported) {
    // One column for each form a declaration can take here: required, numeric default, flag,
    // current time as default, and plain.
    const json table = json::parse(R"({"name": "t", "columns": [
        {"name": "id", "type": "text", "required": true},
        {"name": "qty", "type": "real", "default": 0},
        {"name": "flag", "type": "flag", "default": 1},
        {"name": "at", "type": "text", "default_now": true},
        {"name": "note", "type": "text"}]})");
    // Shows the mapping: a flag is stored as INTEGER, a column with a default is NOT NULL, and
    // default_now becomes datetime('now'). The required id still agrees with a nullable column.
    // org_id is not declared and passes only because the call names it as an extra column.
    const std::vector<ColumnInfo> agreeing = {
        {"id", "TEXT", false, ""},      {"qty", "REAL", true, "0"},
        {"flag", "INTEGER", true, "1"}, {"at", "TEXT", true, "datetime('now')"},
        {"note", "TEXT", false, ""},    {"org_id", "TEXT", true, ""}};
    EXPECT_TRUE(schema_differences(table, agreeing, {"org_id"}).empty());

    struct Case {
        const char* what;
        std::function<void(std::vector<ColumnInfo>&)> change;
    };
    // The indexes point into agreeing: 1 is qty, 2 flag, 3 at, 4 note, and the last entry is
    // org_id. Reordering that list would change what these cases test.
    const Case cases[] = {
        {"dropped", [](auto& c) { c.erase(c.begin() + 4); }},
        {"added",
         [](auto& c) {
             c.push_back({"extra", "TEXT", false, ""});
         }},
        {"renamed", [](auto& c) { c[1].name = "quantity"; }},
        {"retyped", [](auto& c) { c[1].type = "INTEGER"; }},
        {"other default", [](auto& c) { c[2].default_sql = "0"; }},
        {"default lost", [](auto& c) { c[3].default_sql.clear(); }},
        {"nullable made not null", [](auto& c) { c[4].not_null = true; }},
        {"server column missing", [](auto& c) { c.pop_back(); }},
    };
    for (const auto& k : cases) {
        // A fresh copy for each case, so a reported difference can come only from that one change.
        auto changed = agreeing;
        k.change(changed);
        EXPECT_FALSE(schema_differences(table, changed, {"org_id"}).empty()) << k.what;
    }
}

}  // namespace
}  // namespace quilby::test
