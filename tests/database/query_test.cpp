// db_query: row objects, the value mapping, the error texts, and the pool rule
// that a connection always goes back after a failure.
#include <gtest/gtest.h>

#include "commands/dispatch.hpp"
#include "database/commands.hpp"
#include "database/json_sql.hpp"
#include "database/reader_pool.hpp"
#include "store_support.hpp"

namespace quilby::test {
namespace {

using nlohmann::json;

// Replies and expectations are compared as parsed JSON, so the order of the keys inside an object
// does not count, while the order of the rows does.
TEST(DbQuery, RowObjectsAndValueMapping) {
    OpenStore store;
    struct Case {
        std::string sql;
        // Parsed first and then bound by position, so the first array element fills ?1.
        std::string params;    // JSON text
        std::string expected;  // JSON text of the reply
    };
    // Text becomes a nested value only if it starts with a brace or bracket and parses to its end:
    // trailing white space is accepted, but a leading space or a stray "x" keeps it a string. Of
    // two equal column names the later wins. Infinities turn into text, blobs into a note of their
    // size, and text that is not valid UTF-8 into null. Booleans bind as 1 and 0, objects as JSON
    // text. Only the first statement of the SQL runs, and blank SQL gives no rows.
    const std::vector<Case> cases = {
        {"SELECT 1 AS b, 2 AS a", "[]", R"([{"a":2,"b":1}])"},
        {"SELECT 1 AS x, 2 AS x", "[]", R"([{"x":2}])"},
        {"SELECT 1 + 1, 'x' AS \"Z\", 3 AS \"_\"", "[]", R"([{"1 + 1":2,"Z":"x","_":3}])"},
        {R"(SELECT '{"k":1}' AS j)", "[]", R"([{"j":{"k":1}}])"},
        {"SELECT '{k' AS j", "[]", R"([{"j":"{k"}])"},
        {"SELECT '[1,2]' AS j", "[]", R"([{"j":[1,2]}])"},
        {"SELECT '' AS j", "[]", R"([{"j":""}])"},
        {R"(SELECT ' {"k":1}' AS j)", "[]", R"([{"j":" {\"k\":1}"}])"},
        {R"(SELECT '{"k":1}  ' || char(10) AS j)", "[]", R"([{"j":{"k":1}}])"},
        {R"(SELECT '{"b":2,"a":1} x' AS j)", "[]", R"([{"j":"{\"b\":2,\"a\":1} x"}])"},
        {R"(SELECT '{"hlc":1234567890123456789}' AS j)", "[]",
         R"([{"j":{"hlc":1234567890123456789}}])"},
        {"SELECT 1.5 AS r, 1e308 * 10 AS i, -1e308 * 10 AS n", "[]",
         R"([{"i":"inf","n":"-inf","r":1.5}])"},
        {"SELECT 9223372036854775807 AS big, -9223372036854775808 AS small", "[]",
         R"([{"big":9223372036854775807,"small":-9223372036854775808}])"},
        {"SELECT x'010203' AS b, zeroblob(0) AS e", "[]",
         R"([{"b":"<blob:3 bytes>","e":"<blob:0 bytes>"}])"},
        {"SELECT CAST(x'ff' AS TEXT) AS bad, CAST(x'c3a9' AS TEXT) AS good, NULL AS n", "[]",
         R"([{"bad":null,"good":"é","n":null}])"},
        {"SELECT ? AS t, ? AS f, ? AS o", R"([true, false, {"b":1,"a":2}])",
         R"([{"f":0,"o":{"a":2,"b":1},"t":1}])"},
        {"SELECT ?2 AS second, ?1 AS first", R"(["a", "b"])", R"([{"first":"a","second":"b"}])"},
        {"SELECT value AS v FROM json_each('[3,1,2]')", "[]", R"([{"v":3},{"v":1},{"v":2}])"},
        {"SELECT 1 WHERE 0", "[]", "[]"},
        {"SELECT 1 AS a; SELECT 2 AS b", "[]", R"([{"a":1}])"},
        {"   ", "[]", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // A failed query is reported inside query_ok, which then returns null, so this comparison
        // fails as well and the loop moves on to the next case.
        EXPECT_EQ(query_ok(store.state(), c.sql, json::parse(c.params)), json::parse(c.expected));
    }
}

// The prefix names the stage: "Prepare" for SQL that does not compile, "Query" for a wrong number
// of parameters, "Row" for an error while stepping.
TEST(DbQuery, FailuresAndThePoolAfterThem) {
    OpenStore store;
    struct Case {
        std::string sql;
        std::string params;
        std::string error;
    };
    // The INSERT compiles on a read connection and is refused only when it is stepped, hence
    // "Row". In the recursive case x = 1 to 3 give rows, then x = 4 takes abs() of the smallest
    // 64-bit integer, which has no positive counterpart.
    const std::vector<Case> cases = {
        {"SELECT * FROM nope", "[]", "Prepare: no such table: nope"},
        {"SELECT nope FROM device_info", "[]", "Prepare: no such column: nope"},
        {"SELECT ? AS a", "[1, 2]",
         "Query: Wrong number of parameters passed to query. Got 2, needed 1"},
        {"SELECT ?1, ?2", "[]",
         "Query: Wrong number of parameters passed to query. Got 0, needed 2"},
        {"INSERT INTO device_info (key, value) VALUES ('k', 'v')", "[]",
         "Row: attempt to write a readonly database"},
        // Three rows are read, then the step fails: the rows are dropped.
        {"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5) "
         "SELECT CASE WHEN x < 4 THEN x ELSE abs(-9223372036854775807 - 1) END AS v FROM c",
         "[]", "Row: integer overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        auto got = database::db_query(store.state(), c.sql, json::parse(c.params));
        ASSERT_FALSE(got.has_value()) << got->dump();
        EXPECT_EQ(got.error(), c.error);
        // The queries run one after another, so a single connection serves them all. A count of 0
        // would mean that a failure had lost it, and 2 that another had been opened beside it.
        EXPECT_EQ(database::idle_reader_count(store.state()), 1u);
    }
    // The connection that served the failures still answers.
    EXPECT_EQ(query_ok(store.state(), "SELECT count(*) AS n FROM device_info"),
              json::parse(R"([{"n":0}])"));
}

// The pool grows with overlap and not with the number of queries: five in a row need one
// connection, five at once need five.
TEST(DbQuery, QueriesInARowShareOneConnectionAndAFifthReturnIsClosed) {
    OpenStore store;
    for (int i = 0; i < 5; ++i) query_ok(store.state(), "SELECT 1");
    EXPECT_EQ(database::idle_reader_count(store.state()), 1u);

    // Five overlapping leases: four go back to the pool, the fifth is closed.
    {
        std::vector<database::ReaderLease> leases;
        // Each lease is moved into the vector and stays alive there, so none can reuse the
        // connection of another. The first takes the idle one left by the loop above, and the
        // other four find the pool empty.
        for (int i = 0; i < 5; ++i) leases.push_back(*database::ReaderLease::take(store.state()));
        EXPECT_EQ(database::idle_reader_count(store.state()), 0u);
    }
    // The leases ended with the block above. All five connections came back, but the pool keeps no
    // more than MAX_IDLE_READERS.
    EXPECT_EQ(database::idle_reader_count(store.state()), database::MAX_IDLE_READERS);
}

// Goes through dispatch_command and not straight to db_query, because a query called directly
// already needs a DbState, which does not exist before db_init.
TEST(DbQuery, BeforeDbInitTheDispatcherRefusesAndAfterItRuns) {
    TempDir temp;
    AppHandle app(temp.path() / "id.quilby.pos");
    const json args = {{"sql", "SELECT 1 AS one"}, {"params", json::array()}};
    auto before = dispatch_command("db_query", args, app);
    // The reply has two layers. The outer one must hold a value even now, and the inner one
    // carries the refusal, so a missing outer value would be a different failure from the one
    // expected.
    ASSERT_TRUE(before.has_value() && !before->has_value());
    EXPECT_NE(before->error().find("state not managed"), std::string::npos) << before->error();
    ASSERT_TRUE(dispatch_command("db_init", json::object(), app)->has_value());
    auto after = dispatch_command("db_query", args, app);
    ASSERT_TRUE(after.has_value() && after->has_value());
    // The two stars unwrap the outer and then the inner layer, which the assertion above has shown
    // to be filled.
    EXPECT_EQ(**after, json::parse(R"([{"one":1}])"));
}

TEST(JsonSql, Utf8CheckAndCharacterBoundaryCut) {
    using database::cut_on_char_boundary;
    using database::is_valid_utf8;
    EXPECT_TRUE(is_valid_utf8("plain ascii"));
    EXPECT_TRUE(is_valid_utf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));  // é € 😀
    // In order: a byte that UTF-8 never uses, a lead byte without its continuation, overlong forms
    // of two and three bytes, a surrogate (U+D800), a value above U+10FFFF, and a continuation
    // byte on its own.
    for (const char* bad :
         {"\xFF", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"}) {
        EXPECT_FALSE(is_valid_utf8(bad)) << bad;
    }
    // The limit counts bytes, not characters, and a shorter text comes back unchanged.
    EXPECT_EQ(cut_on_char_boundary("abc", 80), "abc");
    // The é occupies bytes 3 and 4, so a limit of 3 would split it and the cut falls back to 2
    // bytes.
    EXPECT_EQ(cut_on_char_boundary("ab\xC3\xA9", 3), "ab");
    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one. The euro sign fills bytes 2 to 4, so a limit of 3 leaves only the "a".
    EXPECT_EQ(cut_on_char_boundary("a\xE2\x82\xAC"
                                   "b",
                                   3),
              "a");
    // With a limit of 4 the euro sign ends exactly on the boundary and is kept whole.
    EXPECT_EQ(cut_on_char_boundary("a\xE2\x82\xAC"
                                   "b",
                                   4),
              "a\xE2\x82\xAC");
}

}  // namespace
}  // namespace quilby::test
