// The server's copies of the synced tables, after all of its migrations, are the declared
// device tables with the server's scoping columns beside them.
#include <gtest/gtest.h>

#include "api/sync_tables.hpp"
#include "store/store.hpp"
#include "support/support.hpp"
#include "support/synced_schema.hpp"

namespace quilby::server::testing {
namespace {

using nlohmann::json;

std::vector<test::ColumnInfo> server_columns(Store& store, const std::string& table) {
    auto rows = store.read([&](Db& db) {
        return db.all(
            "SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?) ORDER BY cid",
            {table});
    });
    EXPECT_TRUE(rows) << (rows ? "" : rows.error());
    std::vector<test::ColumnInfo> out;
    // A failed read has already been recorded above; the empty list keeps the code below from
    // dereferencing an error.
    if (!rows) return out;
    // A column without a default has NULL in dflt_value, which becomes an empty string here.
    for (const auto& r : *rows)
        out.push_back({r.text(0), r.text(1), r.integer(2) != 0, r.opt_text(3).value_or("")});
    return out;
}

TEST(SyncedTables, ServerSchemaIsTheDeclarationWithItsScopingColumns) {
    test::TempDir temp;
    auto store = Store::open((temp.path() / "server.db").string());
    ASSERT_TRUE(store) << store.error();
    const json declaration = test::synced_declaration();
    for (const auto& table : declaration.at("tables")) {
        // Local tables are not compared with the server's schema.
        if (table.at("sync") == "local") continue;
        const auto extra = table.value("server_columns", std::vector<std::string>{});
        // Each difference is a failure of its own and does not end the test, so one run lists them
        // for all tables.
        for (const auto& d : test::schema_differences(
                 table, server_columns(**store, table["name"].get<std::string>()), extra,
                 test::TimeFill::by_writer))
            ADD_FAILURE() << d;
    }
}

// What the server reads from the declaration: every table it keeps in step, snapshots first.
TEST(SyncedTables, TheServerKeepsInStepWhatIsDeclared) {
    const json declaration = test::synced_declaration();
    std::vector<std::string> declared;
    for (const auto& t : declaration.at("tables"))
        if (t.at("sync") != "local") declared.push_back(t.at("name").get<std::string>());
    std::vector<std::string> kept;
    for (const auto& t : synced_tables()) kept.push_back(t.name);
    // Compares vectors, so the order of the tables counts as well as their names.
    EXPECT_EQ(kept, declared);
    // The two lookups differ: promotions is synced but has no snapshot, while outlets is neither.
    EXPECT_EQ(snapshot_table("promotions"), nullptr);
    ASSERT_NE(synced_table("promotions"), nullptr);
    EXPECT_EQ(snapshot_table("outlets"), nullptr);
    EXPECT_EQ(synced_table("outlets"), nullptr);
    const SyncTable* lines = snapshot_table("transaction_items");
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->extra_org_id && lines->extra_outlet_id && lines->outlet_scoped);
}

}  // namespace
}  // namespace quilby::server::testing
