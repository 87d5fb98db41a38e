// The schema and its migrations: the final layout, files left at an
// earlier version, a migration cut off half-way, and the constraints the schema enforces.
#include "migrations/migrations.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "database/db_state.hpp"
#include "database/sqlite.hpp"
#include "store_support.hpp"

namespace quilby::test {
namespace {

using nlohmann::json;
namespace sqlite = database::sqlite;

// A writer opened like db_init does, without registering anything, that records every
// statement the runner steps.
struct TracedWriter {
    explicit TracedWriter(const std::filesystem::path& path) {
        auto opened = sqlite::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!opened) throw std::runtime_error(opened.error());
        db = std::move(*opened);
        if (!sqlite::run_script(db.get(), database::CONNECTION_PRAGMAS))
            throw std::runtime_error("pragmas");
        sqlite3_trace_v2(db.get(), SQLITE_TRACE_STMT, &TracedWriter::on_statement, this);
    }
    // Static because SQLite takes a plain C callback. The object comes back through the second
    // argument, and for this event the third is the prepared statement.
    static int on_statement(unsigned, void* self, void* stmt, void*) {
        // The text is copied, as the pointer from sqlite3_sql lasts only as long as its statement.
        // It is the SQL as prepared, with placeholders and not bound values.
        static_cast<TracedWriter*>(self)->statements.emplace_back(
            sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
    }
    // A plain substring search, so a needle must match the spelling and spacing of the migration
    // script.
    bool ran_containing(std::string_view needle) const {
        for (const auto& s : statements) {
            if (s.find(needle) != std::string::npos) return true;
        }
        return false;
    }
    sqlite::Connection db;
    std::vector<std::string> statements;
};

// Runs a whole script of several statements directly on the connection, without db_execute. A
// failed assertion leaves only this helper, and the calling test carries on.
void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

// Stops a file at an earlier version: first(2) applies versions 1 and 2 and leaves the rest for a
// later run. n must not exceed the length of the list.
std::span<const migrations::Migration> first(std::size_t n) {
    return migrations::migration_list().first(n);
}

TEST(Schema, FinalLayoutHasEveryTableIndexAndColumnOfTheParts) {
    OpenStore store;
    // Column counts of the final tables.
    const std::map<std::string, int> columns = {
        {"schema_versions", 4},    {"device_info", 2},
        {"sync_metadata", 5},      {"sync_changelog", 8},
        {"draft_carts", 3},        {"outlets", 14},
        {"products", 12},          {"product_variants", 15},
        {"outlet_products", 9},    {"categories", 10},
        {"customers", 18},         {"inventory_items", 13},
        {"transactions", 32},      {"transaction_items", 16},
        {"payments", 16},          {"shifts", 17},
        {"fnb_tables", 21},        {"promotions", 27},
        {"config_cache", 3},       {"chart_of_accounts", 12},
        {"journal_entries", 18},   {"journal_entry_lines", 8},
        {"cash_transactions", 20}, {"fiscal_periods", 10},
        {"tax_summaries", 16},
    };
    const json tables = query_ok(store.state(),
                                 "SELECT m.name AS name, count(*) AS n FROM sqlite_schema m, "
                                 "pragma_table_info(m.name) WHERE m.type = 'table' AND m.name NOT "
                                 "LIKE 'sqlite_%' GROUP BY m.name");
    std::map<std::string, int> found;
    for (const json& t : tables) found[t["name"]] = t["n"];
    // Whole maps are compared, so an extra table fails just like a missing one or a wrong column
    // count. A migration that changes the layout has to update the map above.
    EXPECT_EQ(found, columns);

    // Each entry joins the index name and its table, so an index of the right name on the wrong
    // table is also found.
    const std::set<std::string> indexes = {
        "idx_changelog_unsynced|sync_changelog",
        "idx_changelog_table|sync_changelog",
        "idx_products_org|products",
        "idx_products_category|products",
        "idx_products_active|products",
        "idx_variants_product|product_variants",
        "idx_variants_sku|product_variants",
        "idx_variants_barcode|product_variants",
        "idx_categories_org|categories",
        "idx_customers_org|customers",
        "idx_customers_phone|customers",
        "idx_customers_name|customers",
        "idx_inventory_outlet|inventory_items",
        "idx_inventory_variant|inventory_items",
        "idx_txn_outlet|transactions",
        "idx_txn_status|transactions",
        "idx_txn_synced|transactions",
        "idx_txn_created|transactions",
        "idx_txn_number|transactions",
        "idx_txn_items_txn|transaction_items",
        "idx_payments_txn|payments",
        "idx_shifts_outlet|shifts",
        "idx_shifts_status|shifts",
        "idx_tables_outlet|fnb_tables",
        "idx_promos_org|promotions",
        "idx_promos_active|promotions",
        "idx_coa_org|chart_of_accounts",
        "idx_coa_code|chart_of_accounts",
        "idx_je_org|journal_entries",
        "idx_je_date|journal_entries",
        "idx_jel_entry|journal_entry_lines",
        "idx_ct_org|cash_transactions",
        "idx_ct_date|cash_transactions",
        "idx_fp_org|fiscal_periods",
        "idx_ts_org|tax_summaries",
    };
    std::set<std::string> found_indexes;
    // The name filter skips the indexes SQLite creates by itself for PRIMARY KEY and UNIQUE.
    for (const json& i : query_ok(store.state(),
                                  "SELECT name || '|' || tbl_name AS i FROM sqlite_schema "
                                  "WHERE type = 'index' AND name LIKE 'idx_%'")) {
        found_indexes.insert(i["i"].get<std::string>());
    }
    EXPECT_EQ(found_indexes, indexes);

    // Spot checks of column details that later Parts rely on.
    const json items = query_ok(store.state(),
                                "SELECT name, \"notnull\" AS nn, dflt_value AS d FROM "
                                "pragma_table_info('transaction_items') WHERE name IN "
                                "('variant_id', 'product_name')");
    // dflt_value holds the SQL source of the default and not its result, so the quotes belong to
    // the expected text, and a JSON null means that no default is declared.
    EXPECT_EQ(items.at(0), json::parse(R"({"d":null,"name":"variant_id","nn":0})"));
    EXPECT_EQ(items.at(1), json::parse(R"({"d":"''","name":"product_name","nn":1})"));
    // The default is compared as an unevaluated expression, so the test does not depend on the
    // clock.
    EXPECT_EQ(query_ok(store.state(),
                       "SELECT dflt_value AS d FROM pragma_table_info('cash_transactions') "
                       "WHERE name = 'updated_at'"),
              json::parse(R"js([{"d":"datetime('now')"}])js"));
    // Lines may exist without their journal entry. The test of migration 4 uses this by inserting
    // a line for an entry that does not exist.
    EXPECT_EQ(query_ok(store.state(),
                       "SELECT count(*) AS n FROM pragma_foreign_key_list('journal_entry_lines')"),
              json::parse(R"([{"n":0}])"));
}

TEST(Migrations, AFileAtVersionTwoGetsThreeAndFourOnly) {
    TempDir temp;
    const auto path = temp.path() / "quilby.db";
    {
        // The inner block closes this connection before the file is opened again. The second
        // writer starts with an empty record, so the checks below see only what the second run
        // did.
        TracedWriter writer(path);
        ASSERT_TRUE(migrations::run_migrations(writer.db.get(), first(2)).has_value());
    }
    TracedWriter writer(path);
    ASSERT_TRUE(migrations::run_migrations(writer.db.get()).has_value());
    // Each needle stands for a migration: the first two belong to versions 1 and 2 and must be
    // absent, the last two to the later versions. idx_ct_synced is missing from the final index
    // list, so it can only be seen in the trace.
    EXPECT_FALSE(writer.ran_containing("CREATE TABLE IF NOT EXISTS device_info"));
    EXPECT_FALSE(writer.ran_containing("transaction_items_new"));
    EXPECT_TRUE(writer.ran_containing("idx_ct_synced"));
    EXPECT_TRUE(writer.ran_containing("DELETE FROM device_info"));
    // Every version is recorded once, although the work was split over two runs.
    EXPECT_EQ(scalar_text(path, "SELECT group_concat(version) FROM schema_versions"), "1,2,3,4");
}

TEST(Migrations, AFileAtVersionFourIsLeftUntouched) {
    OpenStore store;
    TracedWriter writer(store.db_path());
    ASSERT_TRUE(migrations::run_migrations(writer.db.get()).has_value());
    // Only the runner's own two statements ran.
    EXPECT_EQ(writer.statements.size(), 2u);
    // Still four records: a repeated run adds none for versions already applied.
    EXPECT_EQ(scalar_int(store.db_path(), "SELECT count(*) FROM schema_versions"), 4);
}

TEST(Migrations, FourReplacesTheAccountingTablesAndResetsOnlyTheirSyncState) {
    TempDir temp;
    const auto path = temp.path() / "quilby.db";
    TracedWriter writer(path);
    // Stops at version 3, so that the old accounting tables can be filled before migration 4
    // replaces them.
    ASSERT_TRUE(migrations::run_migrations(writer.db.get(), first(3)).has_value());
    // The UPDATE has no WHERE and marks every sync row with 55 and 0. Rows reset by the migration
    // then differ from untouched ones in both columns.
    exec(
        writer.db.get(),
        "INSERT INTO chart_of_accounts (id, org_id, code, name, account_type) VALUES ('a', 'o', "
        "'1-100', 'Kas', 'asset');"
        "INSERT INTO cash_transactions (id, org_id, transaction_type) VALUES ('c', 'o', 'cash_in');"
        "UPDATE sync_metadata SET last_pull_hlc = 55, needs_full_sync = 0;"
        "INSERT INTO device_info (key, value) VALUES ('seeding_complete', '1'), ('device_id', "
        "'d-1');");
    ASSERT_TRUE(migrations::run_migrations(writer.db.get()).has_value());

    // Both tables held one row before the run. They are replaced and not copied, so their local
    // rows are gone.
    EXPECT_EQ(scalar_int(path, "SELECT count(*) FROM chart_of_accounts"), 0);
    EXPECT_EQ(scalar_int(path, "SELECT count(*) FROM cash_transactions"), 0);
    // Six sync rows are back at 0 and 1, and the thirteen below keep their marks. A reset without
    // a WHERE would give 19 and 0.
    EXPECT_EQ(
        scalar_int(
            path,
            "SELECT count(*) FROM sync_metadata WHERE last_pull_hlc = 0 AND needs_full_sync = 1"),
        6);
    EXPECT_EQ(
        scalar_int(
            path,
            "SELECT count(*) FROM sync_metadata WHERE last_pull_hlc = 55 AND needs_full_sync = 0"),
        13);
    // Only seeding_complete is removed. The device_id has to survive the upgrade.
    EXPECT_EQ(scalar_text(path, "SELECT group_concat(key) FROM device_info"), "device_id");
    // The final layout: no foreign key on the lines, any cash type, posted by default.
    exec(writer.db.get(),
         "INSERT INTO journal_entry_lines (id, journal_id, account_code) VALUES ('l', "
         "'no-such-entry', '1-100');"
         "INSERT INTO cash_transactions (id, org_id, transaction_type) VALUES ('c2', 'o', "
         "'transfer');");
    // The row was inserted without a status, so the value can only come from the column default.
    EXPECT_EQ(scalar_text(path, "SELECT status FROM cash_transactions WHERE id = 'c2'"), "posted");
}

TEST(Migrations, AMigrationCutOffBetweenDropAndRenameLeavesTheFileAsItWas) {
    TempDir temp;
    const auto path = temp.path() / "quilby.db";
    TracedWriter writer(path);
    ASSERT_TRUE(migrations::run_migrations(writer.db.get(), first(1)).has_value());
    // One item has a variant and one has NULL, so both kinds of row must come through the failure
    // and the later rebuild.
    exec(writer.db.get(),
         "INSERT INTO transactions (id, org_id, outlet_id, user_id, transaction_number) VALUES "
         "('t', 'o', 'ou', 'u', 'TRX-1');"
         "INSERT INTO transaction_items (id, transaction_id, variant_id, product_name) VALUES "
         "('i1', 't', 'v', 'Kopi'), ('i2', 't', NULL, 'Teh');");

    // Migration 2 with a failure placed right after its DROP.
    const std::string drop = "DROP TABLE IF EXISTS transaction_items;";
    // Works on a copy of the real script, so the steps before the failure are those of the real
    // migration. After the DROP the rows exist only in transaction_items_new, which makes this the
    // worst place to stop.
    std::string broken(migrations::FIX_NULLABLE_COLUMNS_SQL);
    const auto at = broken.find(drop);
    // If the wording of the DROP ever changes, the test stops here instead of placing the failure
    // somewhere else.
    ASSERT_NE(at, std::string::npos);
    // SQLite rejects an unknown function when it prepares the statement, so the script ends here,
    // before the rename.
    broken.insert(at + drop.size(), "\nSELECT no_such_function();");
    // The real first entry stays in the list and is skipped, as the file already records version
    // 1. Only the broken second one runs.
    const std::vector<migrations::Migration> cut = {migrations::migration_list()[0],
                                                    {2, "fix_nullable_columns", broken}};
    auto failed = migrations::run_migrations(writer.db.get(), cut);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(),
              "Migration v2 'fix_nullable_columns': no such function: no_such_function");
    // The runner itself has ended the transaction, so the same connection can be used for the next
    // attempt.
    EXPECT_TRUE(sqlite3_get_autocommit(writer.db.get()));
    // The version record must not outlive the failed work, or the next run would skip migration 2.
    EXPECT_EQ(scalar_int(path, "SELECT max(version) FROM schema_versions"), 1);
    EXPECT_EQ(scalar_text(path, "SELECT group_concat(id) FROM transaction_items ORDER BY id"),
              "i1,i2");
    // Creating a table is transactional in SQLite, so the rollback also removes the half-finished
    // copy, and the next attempt starts from the old layout.
    EXPECT_EQ(
        scalar_int(path, "SELECT count(*) FROM sqlite_schema WHERE name = 'transaction_items_new'"),
        0);

    // The next opening succeeds and keeps the rows.
    ASSERT_TRUE(migrations::run_migrations(writer.db.get()).has_value());
    // The second run took the unbroken scripts from version 2 onwards, on the same connection that
    // had failed before.
    EXPECT_EQ(scalar_int(path, "SELECT max(version) FROM schema_versions"), 4);
    EXPECT_EQ(
        scalar_text(
            path,
            "SELECT group_concat(id || ':' || product_name) FROM transaction_items ORDER BY id"),
        "i1:Kopi,i2:Teh");
}

TEST(Migrations, TwoRebuildsAnOlderItemsTableWithNullableVariant) {
    TempDir temp;
    const auto path = temp.path() / "quilby.db";
    TracedWriter writer(path);
    // A version-1 file of an older release: variant_id NOT NULL, product_name without default.
    std::string older(migrations::INITIAL_SCHEMA_SQL);
    // The two lines as the older layout has them. They replace the current ones in the text of the
    // first migration, so the rest of the schema stays the same.
    const std::string strict = "    variant_id TEXT NOT NULL,\n    product_name TEXT NOT NULL,";
    const auto at = older.find("    variant_id TEXT,\n    product_name TEXT NOT NULL DEFAULT '',");
    // The search needs the exact indentation and line break of the schema text. Without a match
    // the test would not start from the strict layout.
    ASSERT_NE(at, std::string::npos);
    older.replace(
        at, std::string("    variant_id TEXT,\n    product_name TEXT NOT NULL DEFAULT '',").size(),
        strict);
    // A list of one entry records the altered schema as version 1, so the full run below skips the
    // current first script and continues with 2.
    const std::vector<migrations::Migration> old_release = {{1, "initial_schema", older}};
    ASSERT_TRUE(migrations::run_migrations(writer.db.get(), old_release).has_value());
    exec(writer.db.get(),
         "INSERT INTO transactions (id, org_id, outlet_id, user_id, transaction_number) VALUES "
         "('t', 'o', 'ou', 'u', 'TRX-1');"
         "INSERT INTO transaction_items (id, transaction_id, variant_id, product_name, quantity) "
         "VALUES ('i1', 't', 'v', 'Kopi', 3);");

    ASSERT_TRUE(migrations::run_migrations(writer.db.get()).has_value());
    // Gives neither a variant nor a product name. The strict layout would refuse this row, so its
    // success shows that the table was rebuilt.
    exec(writer.db.get(), "INSERT INTO transaction_items (id, transaction_id) VALUES ('i2', 't');");
    // i1 keeps its variant, name and quantity of 3. For i2 the dash stands for a NULL variant,
    // nothing between the next colons is the default name, and 1 is the default quantity.
    EXPECT_EQ(scalar_text(path,
                          "SELECT group_concat(id || ':' || ifnull(variant_id, '-') || ':' || "
                          "product_name || ':' || quantity) "
                          "FROM transaction_items ORDER BY id"),
              "i1:v:Kopi:3,i2:-::1");
    // foreign_key_check returns one row for each broken reference, so an item that lost its
    // transaction in the rebuild would show up here.
    EXPECT_EQ(scalar_text(path, "PRAGMA foreign_key_check"), "");
}

TEST(Schema, ConstraintsAreEnforced) {
    OpenStore store;
    auto& state = store.state();
    // Parents come first, the product before its variant and the transaction before its payment,
    // because foreign keys are already enforced during the setup.
    execute_ok(state, "INSERT INTO products (id, org_id, name) VALUES ('p', 'o', 'Kopi')");
    execute_ok(state, "INSERT INTO product_variants (id, product_id) VALUES ('v', 'p')");
    execute_ok(state,
               "INSERT INTO transactions (id, org_id, outlet_id, user_id, transaction_number) "
               "VALUES ('t', 'o', 'ou', 'u', 'TRX-1')");
    execute_ok(state,
               "INSERT INTO payments (id, transaction_id, method) VALUES ('pay', 't', 'cash')");
    // Takes the pair of outlet 'ou' and variant 'v', as the inventory row below does in its own
    // table. The duplicates further down collide with these two rows.
    execute_ok(state,
               "INSERT INTO outlet_products (id, outlet_id, variant_id) VALUES ('op1', 'ou', 'v')");
    execute_ok(
        state,
        "INSERT INTO inventory_items (id, variant_id, outlet_id) VALUES ('inv1', 'v', 'ou')");

    // Each statement breaks a single rule. Transaction 't' cannot be deleted while payment 'pay'
    // refers to it, and 'op2' and 'inv2' are new ids, so only the pair of outlet and variant can
    // collide.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"INSERT INTO product_variants (id, product_id) VALUES ('v2', 'missing')",
         "Execute: FOREIGN KEY constraint failed"},
        {"DELETE FROM transactions WHERE id = 't'", "Execute: FOREIGN KEY constraint failed"},
        {"INSERT INTO sync_changelog (table_name, record_id, operation, change_data, "
         "hlc_timestamp) "
         "VALUES ('t', 'r', 'upsert', '{}', 1)",
         "Execute: CHECK constraint failed: operation IN ('insert','update','delete')"},
        {"INSERT INTO outlet_products (id, outlet_id, variant_id) VALUES ('op2', 'ou', 'v')",
         "Execute: UNIQUE constraint failed: outlet_products.outlet_id, "
         "outlet_products.variant_id"},
        {"INSERT INTO inventory_items (id, variant_id, outlet_id) VALUES ('inv2', 'v', 'ou')",
         "Execute: UNIQUE constraint failed: inventory_items.variant_id, "
         "inventory_items.outlet_id"},
    };
    for (const auto& [sql, error] : refused) {
        auto r = database::db_execute(state, sql, json::array());
        ASSERT_FALSE(r.has_value()) << sql;
        // The whole text is compared, so the refusal must come from the intended constraint and
        // not from another one.
        EXPECT_EQ(r.error(), error);
    }

    // AUTOINCREMENT: an id is never handed out again after its row is deleted.
    const char* outbox =
        "INSERT INTO sync_changelog (table_name, record_id, operation, change_data, "
        "hlc_timestamp) VALUES ('t', 'r', 'insert', '{}', 1)";
    // The first row gets id 1, as the insert refused by the CHECK above used up none. After the
    // DELETE, a table without AUTOINCREMENT would hand out 1 again instead of 2.
    execute_ok(state, outbox);
    execute_ok(state, "DELETE FROM sync_changelog");
    execute_ok(state, outbox);
    EXPECT_EQ(query_ok(state, "SELECT id FROM sync_changelog"), json::parse(R"([{"id":2}])"));
}

}  // namespace
}  // namespace quilby::test
