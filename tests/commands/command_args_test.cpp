// Statement pairs and optional integers: shapes the store and the printer rely on.
#include "commands/command_args.hpp"

#include <gtest/gtest.h>

namespace quilby::args {
namespace {

using nlohmann::json;

TEST(StatementPairs, AcceptOnlyTwoElementTextAndArrayPairs) {
    const struct {
        const char* statements;
        const char* error_fragment;  // nullptr: accepted
    } cases[] = {
        {R"j([["INSERT INTO t VALUES (?)",[1]],["DELETE FROM t",[]]])j", nullptr},
        {R"([])", nullptr},
        {R"([["SELECT 1",[],[]]])", "invalid length 3"},
        {R"([["SELECT 1"]])", "invalid length 1"},
        {R"([["SELECT 1",{}]])", "expected a sequence"},
        {R"([["SELECT 1","x"]])", "expected a sequence"},
        {R"([[1,[]]])", "expected a string"},
        {R"(["SELECT 1"])", "expected a tuple of size 2"},
        {R"({"sql":"x"})", "expected a sequence"},
    };
    for (const auto& c : cases) {
        const json args = {{"statements", json::parse(c.statements)}};
        const auto r = statement_pairs(args, "db_tx", "statements");
        if (c.error_fragment == nullptr) {
            EXPECT_TRUE(r.has_value()) << c.statements << ": " << r.error();
        } else {
            ASSERT_FALSE(r.has_value()) << c.statements;
            EXPECT_NE(r.error().find(c.error_fragment), std::string::npos) << r.error();
            EXPECT_NE(r.error().find("`statements` for command `db_tx`"), std::string::npos);
        }
    }
}

TEST(StatementPairs, KeepSqlAndParamsExactly) {
    const json args =
        json::parse(R"({"statements":[["UPDATE t SET a=?",[9007199254740993,null]]]})");
    const auto r = statement_pairs(args, "db_batch", "statements");
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ((*r)[0].sql, "UPDATE t SET a=?");
    EXPECT_EQ((*r)[0].params[0].get<std::uint64_t>(), 9007199254740993ull);
    EXPECT_TRUE((*r)[0].params[1].is_null());
}

TEST(OptionalU32, AbsentAndNullMeanNotGiven) {
    for (const char* a : {R"({})", R"({"baudRate":null})"}) {
        const auto r = optional_u32(json::parse(a), "print_thermal", "baudRate");
        ASSERT_TRUE(r.has_value());
        EXPECT_FALSE(r->has_value()) << a;
    }
    const auto max = optional_u32(json::parse(R"({"baudRate":4294967295})"), "p", "baudRate");
    ASSERT_TRUE(max.has_value());
    EXPECT_EQ(**max, 4294967295u);
}

}  // namespace
}  // namespace quilby::args
