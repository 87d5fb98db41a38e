// db_execute, db_batch and db_tx: tables of cases for the error texts and edge
// cases, the bind mapping, and the two writer repairs (a transaction is never carried over).
#include <gtest/gtest.h>

#include <variant>

#include "commands/dispatch.hpp"
#include "database/commands.hpp"
#include "store_support.hpp"

namespace quilby::test {
namespace {

using database::StatementPair;
using nlohmann::json;

// An expected answer: a row count or an error text.
using Answer = std::variant<std::uint64_t, std::string>;

// Puts both alternatives into words for the failure message: a count of 2 reads "count 2", a
// refusal reads "error " followed by its text.
std::string describe(const Answer& a) {
    return std::holds_alternative<std::string>(a)
               ? "error " + std::get<std::string>(a)
               : "count " + std::to_string(std::get<std::uint64_t>(a));
}

// The cases share one store, and many answers depend on the rows and the change count left by
// earlier cases. Before moving or adding one, trace the cases after it again.
TEST(DbExecute, CasesRunInOrderOnOneStore) {
    OpenStore store;
    struct Case {
        std::string sql;
        json params;
        Answer expected;
    };
    // The INSERT has four plain parameters and then reuses the first two by number, so it stores
    // (1, x), (2, y) and (11, x). The UPDATE with a > 1 then touches rows 2 and 11, hence 2, and
    // the one with a = 1 leaves a standing count of 1.
    const std::vector<Case> cases = {
        {"CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)", json::array(),
         std::uint64_t{1}},  // the last migration record
        {"INSERT INTO t (a, b) VALUES (?, ?), (?, ?), (?1 + 10, ?2)",
         json::parse(R"([1, "x", 2, "y"])"), std::uint64_t{3}},
        {"UPDATE t SET b = 'z' WHERE a > ?", json::parse("[1]"), std::uint64_t{2}},
        // DDL leaves the count of the last INSERT, UPDATE or DELETE as it was.
        {"CREATE TABLE u (x)", json::array(), std::uint64_t{2}},
        {"DROP TABLE u", json::array(), std::uint64_t{2}},
        // Only the first statement runs: the DELETE after it is ignored.
        {"UPDATE t SET b = 'w' WHERE a = 1; DELETE FROM t", json::array(), std::uint64_t{1}},
        // A text without a statement runs nothing and answers the standing count.
        {"  -- nothing here", json::array(), std::uint64_t{1}},
        {"SELECT count(*) FROM t", json::array(),
         std::string("Execute: Execute returned results - did you mean to call query?")},
        {"INSERT INTO t (a, b) VALUES (?, ?)", json::parse(R"([20, "a", "extra"])"),
         std::string("Execute: Wrong number of parameters passed to query. Got 3, needed 2")},
        {"INSERT INTO t (a, b) VALUES (?, ?)", json::parse("[20]"),
         std::string("Execute: Wrong number of parameters passed to query. Got 1, needed 2")},
        {"DELETE FROM t", json::parse("[1]"),
         std::string("Execute: Wrong number of parameters passed to query. Got 1, needed 0")},
        {"INSERT INTO t (a, b) VALUES (1, 'again')", json::array(),
         std::string("Execute: UNIQUE constraint failed: t.a")},
        {"INSRT INTO t VALUES (1)", json::array(),
         std::string("Execute: near \"INSRT\": syntax error")},
        {"DELETE FROM nope", json::array(), std::string("Execute: no such table: nope")},
        {"DELETE FROM t WHERE a IN (1, 2)", json::array(), std::uint64_t{2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // Success and failure are folded into one variant before comparing, so an unexpected
        // success is reported as a mismatch instead of reading an error that is not there.
        auto got = database::db_execute(store.state(), c.sql, c.params);
        const Answer answer = got ? Answer(*got) : Answer(got.error());
        EXPECT_EQ(answer, c.expected) << describe(answer);
    }
    // Row 11 survives with the 'z' of the first UPDATE. Had the DELETE behind the semicolon run,
    // the table would be empty here and the last case would have counted 0 instead of 2.
    EXPECT_EQ(query_ok(store.state(), "SELECT a, b FROM t ORDER BY a"),
              json::parse(R"([{"a":11,"b":"z"}])"));
}

TEST(DbExecute, BindMappingOfEveryKindOfJsonValue) {
    OpenStore store;
    execute_ok(store.state(), "CREATE TABLE v (x)");  // no affinity: values stay as bound
    // Parsed from text, as the dispatcher receives them from the page.
    const json values = json::parse(R"([
        null, true, false, 42, -5, 9223372036854775807, -9223372036854775808,
        9223372036854775808, 18446744073709551615, -9223372036854775809, 1.5, 5.0, 1e3,
        "teks", "", {"b": 1, "a": [1, {"d": null, "c": true}]}, [1, "x", null]
    ])");
    // The value is wrapped in a one-element array because the outer array is the parameter list.
    // Passed bare, [1, "x", null] would count as three parameters for one placeholder.
    for (const json& v : values)
        execute_ok(store.state(), "INSERT INTO v (x) VALUES (?)", json::array({v}));
    // Each entry pairs the SQLite type with the value, in the order of the inputs. Integers
    // outside the signed 64-bit range are expected as reals, booleans as 1 and 0, and objects and
    // arrays as compact JSON text. Object keys come out sorted because nlohmann::json keeps them
    // in key order.
    const json expected = json::parse(R"([
        ["null", null], ["integer", 1], ["integer", 0], ["integer", 42], ["integer", -5],
        ["integer", 9223372036854775807], ["integer", -9223372036854775808],
        ["real", 9223372036854775808.0], ["real", 18446744073709551615.0],
        ["real", -9223372036854775809.0], ["real", 1.5], ["real", 5.0], ["real", 1000.0],
        ["text", "T:teks"], ["text", "T:"], ["text", "T:{\"a\":[1,{\"c\":true,\"d\":null}],\"b\":1}"],
        ["text", "T:[1,\"x\",null]"]
    ])");
    // The "T:" prefix keeps texts from being parsed as JSON on the way back.
    const json rows =
        query_ok(store.state(), "SELECT typeof(x) AS t, x, 'T:' || x AS s FROM v ORDER BY rowid");
    // Fatal on purpose: the loop indexes the rows, the inputs and the expectations with the same
    // i.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(values[i].dump());
        const std::string type = expected[i][0];
        EXPECT_EQ(rows[i]["t"], type);
        // Only texts are read from the prefixed column. For the other types the raw column is
        // compared, since concatenation would turn a number into text.
        const json& got = type == "text" ? rows[i]["s"] : rows[i]["x"];
        EXPECT_EQ(got, expected[i][1]);
        // nlohmann::json compares numbers by value, so 5 equals 5.0 and the equality above would
        // accept a real that came back as an integer. The kind of number therefore needs its own
        // check.
        if (type == "real") {
            EXPECT_TRUE(got.is_number_float());
        }
        if (type == "integer") {
            EXPECT_TRUE(got.is_number_integer());
        }
    }
}

// Only the "all run" case adds rows that stay. The failing cases after it must each leave "1,2",
// which shows that a refused batch keeps none of its work.
TEST(DbBatch, CasesOfFailureAndQuoting) {
    OpenStore store;
    execute_ok(store.state(), "CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)");
    // Lets a case list its statements as plain pairs of SQL and parameters, and turns them into
    // the type db_batch takes.
    auto pairs = [](std::vector<std::pair<std::string, json>> list) {
        std::vector<StatementPair> out;
        for (auto& [sql, params] : list) out.push_back({sql, params});
        return out;
    };
    // 79 ASCII bytes, then a two-byte character in bytes 80 and 81.
    const std::string prefix79 = "INSERT INTO nope VALUES ('" + std::string(79 - 26, 'a');
    // The fixed start is 26 bytes long, so 53 letters bring it to 79. A cut at byte 80 would keep
    // half of the two-byte character, so the quoted text is expected to end at byte 79.
    const std::string split_char = prefix79 + "\xC3\xA9" + "')";
    // The start is 31 bytes long and 49 letters fill it up to 80. The padding sits in an SQL
    // comment, so the statement still fails on the missing table and not on its syntax.
    const std::string exactly80 = "INSERT INTO nope VALUES (1) -- " + std::string(80 - 31, 'b');
    const std::string ascii81 = exactly80 + "c";
    // These guard the hand-counted 26 and 31. If the SQL text above is edited without them, the
    // cases would no longer sit on the 80-byte limit.
    ASSERT_EQ(prefix79.size(), 79u);
    ASSERT_EQ(exactly80.size(), 80u);

    struct Case {
        const char* name;
        std::vector<StatementPair> statements;
        std::string expected_error;  // empty: success
        std::string rows_after;      // group_concat(a) of t afterwards
    };
    // In the case of three statements, 3 is inserted, 1 collides and 4 is never reached. A missing
    // rollback would show as "1,2,3", and carrying on after the error would add 4.
    const std::vector<Case> cases = {
        {"empty list", {}, "", ""},
        {"all run",
         pairs({{"INSERT INTO t VALUES (?, ?)", json::parse(R"([1, "x"])")},
                {"INSERT INTO t VALUES (2, 'y')", json::array()}}),
         "", "1,2"},
        {"second of three fails: first undone, third not run",
         pairs({{"INSERT INTO t VALUES (3, 'a')", json::array()},
                {"INSERT INTO t VALUES (1, 'dup')", json::array()},
                {"INSERT INTO t VALUES (4, 'c')", json::array()}}),
         "Batch execute 'INSERT INTO t VALUES (1, 'dup')': UNIQUE constraint failed: t.a", "1,2"},
        {"parameter count",
         pairs({{"INSERT INTO t VALUES (5, 'e')", json::array()},
                {"INSERT INTO t VALUES (?, ?)", json::parse("[6]")}}),
         "Batch execute 'INSERT INTO t VALUES (?, ?)': Wrong number of parameters passed to query. "
         "Got 1, needed 2",
         "1,2"},
        {"rows yielded", pairs({{"SELECT * FROM t", json::array()}}),
         "Batch execute 'SELECT * FROM t': Execute returned results - did you mean to call query?",
         "1,2"},
        {"cut before a split character", pairs({{split_char, json::array()}}),
         "Batch execute '" + prefix79 + "': no such table: nope", "1,2"},
        {"80 bytes quoted whole", pairs({{exactly80, json::array()}}),
         "Batch execute '" + exactly80 + "': no such table: nope", "1,2"},
        {"81 bytes cut to 80", pairs({{ascii81, json::array()}}),
         "Batch execute '" + exactly80 + "': no such table: nope", "1,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = database::db_batch(store.state(), c.statements);
        EXPECT_EQ(got ? std::string() : got.error(), c.expected_error);
        // The rows are read through the file path and not through the writer, so only committed
        // work counts. The inner SELECT fixes the order in which group_concat joins the ids.
        EXPECT_EQ(scalar_text(store.db_path(),
                              "SELECT group_concat(a) FROM (SELECT a FROM t ORDER BY a)"),
                  c.rows_after);
    }
}

TEST(DbBatch, DbTxAndDbBatchAnswerAlikeThroughTheDispatcher) {
    OpenStore store;
    execute_ok(store.state(), "CREATE TABLE t (a INTEGER PRIMARY KEY)");
    // Both names run against the same table, so each round must leave it empty: the good batch
    // deletes what it inserted, and the bad one is rolled back. Otherwise id 1 would already be
    // taken in the second round.
    for (const char* cmd : {"db_batch", "db_tx"}) {
        SCOPED_TRACE(cmd);
        // The raw string needs the js delimiter because the SQL contains a closing parenthesis
        // followed by a quote, which would end a plain raw string early.
        const json good = {
            {"statements",
             json::parse(R"js([["INSERT INTO t VALUES (?)", [1]], ["DELETE FROM t", []]])js")}};
        auto ok = dispatch_command(cmd, good, *store.app);
        // The answer is nested, so both levels are checked before the double dereference below. A
        // refused batch still fills the outer level and carries its text in the inner one.
        ASSERT_TRUE(ok.has_value() && ok->has_value());
        EXPECT_EQ(**ok, json(nullptr));
        const json bad = {
            {"statements",
             json::parse(
                 R"js([["INSERT INTO t VALUES (1)", []], ["INSERT INTO t VALUES (1)", []]])js")}};
        auto refused = dispatch_command(cmd, bad, *store.app);
        ASSERT_TRUE(refused.has_value() && !refused->has_value());
        EXPECT_EQ(refused->error(),
                  "Batch execute 'INSERT INTO t VALUES (1)': UNIQUE constraint failed: t.a");
        EXPECT_EQ(scalar_int(store.db_path(), "SELECT count(*) FROM t"), 0);
    }
}

// Mended fault: a refused COMMIT used to leave the writer inside the transaction, so every
// later write joined it and none was ever committed.
TEST(WriterRepair, AFailedCommitIsRolledBackAndLaterWritesAreCommitted) {
    // defer_foreign_keys moves the foreign key check to COMMIT, and SQLite switches it off again
    // at the end of each transaction. It therefore has to be a statement of the batch itself.
    OpenStore store;
    auto failed = database::db_batch(
        store.state(),
        {{"PRAGMA defer_foreign_keys = ON", json::array()},
         {"INSERT INTO product_variants (id, product_id) VALUES ('v', 'no-such-product')",
          json::array()}});
    ASSERT_FALSE(failed.has_value());
    // The prefix COMMIT instead of "Batch execute" shows that the INSERT passed and only the final
    // step was refused.
    EXPECT_EQ(failed.error(), "COMMIT: FOREIGN KEY constraint failed");
    {
        auto writer = store.state().writer.lock();
        // Autocommit is nonzero only outside a transaction. The enclosing block gives the writer
        // lock back before the store is used again.
        EXPECT_TRUE(sqlite3_get_autocommit((*writer)->get()));
    }
    EXPECT_EQ(execute_ok(store.state(), "INSERT INTO device_info (key, value) VALUES ('a', '1')"),
              1u);
    // Visible to another connection: committed, not held in an open transaction.
    EXPECT_EQ(scalar_int(store.db_path(), "SELECT count(*) FROM device_info"), 1);
    // The orphan row is absent too, so the failed transaction was undone and not committed along
    // with the later write.
    EXPECT_EQ(scalar_int(store.db_path(), "SELECT count(*) FROM product_variants"), 0);
}

// Mended fault: a transaction that a page statement opened is closed before the next command.
TEST(WriterRepair, ATransactionLeftOpenIsRolledBackBeforeTheNextWriterCommand) {
    OpenStore store;
    execute_ok(store.state(), "BEGIN");
    execute_ok(store.state(), "INSERT INTO device_info (key, value) VALUES ('a', '1')");
    // The count of 1 is read from outside the writer. If the INSERT had joined the open BEGIN, its
    // row would still be uncommitted and the count would be 0.
    EXPECT_EQ(scalar_int(store.db_path(), "SELECT count(*) FROM device_info"), 1);

    // SQLite refuses a BEGIN inside a transaction, so this call also shows that the first one is
    // no longer open.
    execute_ok(store.state(), "BEGIN");
    execute_ok(store.state(),
               "INSERT INTO device_info (key, value) VALUES ('b', '2')");  // rolls back the BEGIN,
                                                                           // then commits
    ASSERT_TRUE(database::db_batch(
        store.state(),
        {{"INSERT INTO device_info (key, value) VALUES ('c', '3')", json::array()}}));
    EXPECT_EQ(scalar_text(store.db_path(), "SELECT group_concat(key) FROM device_info"), "a,b,c");
}

TEST(DbBatch, BeginFailsWhileAnotherConnectionHoldsTheWriteLock) {
    OpenStore store;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.db_path().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write, and holds
    // it until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        auto writer = store.state().writer.lock();
        sqlite3_busy_timeout((*writer)->get(), 50);  // the store waits 5,000 ms
    }
    // Even an empty list reaches BEGIN. The error shows that the batch asks for the write lock
    // there, since a deferred BEGIN would succeed while another connection holds it.
    auto failed = database::db_batch(store.state(), {});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "BEGIN: database is locked");
    auto single = database::db_execute(store.state(), "INSERT INTO device_info (key) VALUES ('k')",
                                       json::array());
    ASSERT_FALSE(single.has_value());
    EXPECT_EQ(single.error(), "Execute: database is locked");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    // The same writer works again once the lock is gone, so the two refusals left no transaction
    // open on it.
    EXPECT_TRUE(database::db_batch(store.state(), {}).has_value());
}

}  // namespace
}  // namespace quilby::test
