// Decoding of the page's commands: names, argument types and the order they are checked in.
#include "commands/dispatch.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace quilby {
namespace {

using nlohmann::json;

struct Case {
    const char* name;
    const char* cmd;
    const char* args;
    // Expected: handled or not; on handled, the reply or a fragment of the error text.
    bool handled;
    const char* reply;
    const char* error_fragment;
};

class DispatchTest : public ::testing::TestWithParam<Case> {
  protected:
    AppHandle app{std::filesystem::temp_directory_path() / "quilby-dispatch-test"};
};

TEST_P(DispatchTest, DecodesAsTheCommandTableSays) {
    const Case& c = GetParam();
    const auto r = dispatch_command(c.cmd, json::parse(c.args), app);
    ASSERT_EQ(r.has_value(), c.handled);
    if (!c.handled) return;
    if (c.reply != nullptr) {
        ASSERT_TRUE(r->has_value()) << r->error();
        EXPECT_EQ(**r, json::parse(c.reply));
    } else {
        ASSERT_FALSE(r->has_value()) << (*r)->dump();
        EXPECT_NE(r->error().find(c.error_fragment), std::string::npos) << r->error();
    }
}

// Print bodies are reached only when decoding succeeded; their own checks answer then.
INSTANTIATE_TEST_SUITE_P(
    Commands, DispatchTest,
    ::testing::Values(
        Case{"version", "get_app_version", "{}", true, "\"0.2.6\"", nullptr},
        Case{"version_ignores_args", "get_app_version", R"({"x":1})", true, "\"0.2.6\"", nullptr},
        Case{"upper_case_name", "DB_QUERY", "{}", false, nullptr, nullptr},
        Case{"unknown_name", "db_drop", "{}", false, nullptr, nullptr},
        Case{"plugin_name", "plugin:fs|size", "{}", false, nullptr, nullptr},
        Case{"query_before_init", "db_query", R"({"sql":"SELECT 1","params":[]})", true, nullptr,
             "state not managed for argument `state` on command `db_query`"},
        // The state comes first in the table, so it is refused before a bad sql.
        Case{"state_before_sql", "db_execute", R"({"sql":5,"params":[]})", true, nullptr,
             "state not managed"},
        Case{"baud_as_text", "print_thermal", R"({"text":"x","port":"COM1","baudRate":"9600"})",
             true, nullptr, "invalid args `baudRate` for command `print_thermal`"},
        Case{"baud_fraction", "print_thermal", R"({"text":"x","port":"COM1","baudRate":9600.5})",
             true, nullptr, "invalid args `baudRate`"},
        Case{"baud_negative", "print_thermal", R"({"text":"x","port":"COM1","baudRate":-1})", true,
             nullptr, "invalid args `baudRate`"},
        Case{"baud_over_u32", "print_thermal",
             R"({"text":"x","port":"COM1","baudRate":4294967296})", true, nullptr,
             "invalid args `baudRate`"},
        Case{"text_as_number", "print_thermal", R"({"text":12,"port":"COM1"})", true, nullptr,
             "invalid args `text` for command `print_thermal`"},
        Case{"text_missing", "print_thermal", R"({"port":"COM1"})", true, nullptr,
             "missing required key text"},
        Case{"port_null", "print_thermal", R"({"text":"x","port":null})", true, nullptr,
             "invalid args `port`"},
        Case{"byte_256", "print_thermal_raw", R"({"bytes":[1,256],"port":"COM1"})", true, nullptr,
             "invalid args `bytes` for command `print_thermal_raw`"},
        Case{"byte_negative", "print_thermal_raw", R"({"bytes":[-1],"port":"COM1"})", true, nullptr,
             "invalid args `bytes`"},
        Case{"byte_text", "print_thermal_raw", R"({"bytes":["a"],"port":"COM1"})", true, nullptr,
             "invalid args `bytes`"},
        Case{"bytes_before_port", "print_thermal_raw", R"({"bytes":[300]})", true, nullptr,
             "invalid args `bytes`"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DispatchHostName, NeverRejects) {
    AppHandle app{std::filesystem::temp_directory_path()};
    const auto r = dispatch_command("get_hostname", json::object(), app);
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(r->has_value());
    ASSERT_TRUE((*r)->is_string());
    EXPECT_FALSE((*r)->get<std::string>().empty());
}

}  // namespace
}  // namespace quilby
