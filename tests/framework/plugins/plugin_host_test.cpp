// The plugin door: the capability check runs before any body, and the refusals say why.
#include <gtest/gtest.h>

#include "plugin_fixture.hpp"

namespace quilby::test {
namespace {

using nlohmann::json;

// Checks the reason as well as the failure, since a call refused for some other cause would
// otherwise pass.
bool refused_with(const Result<json>& r, const std::string& text) {
    return !r.has_value() && r.error().find(text) != std::string::npos;
}

TEST(PluginHost, RefusesBeforeTheBodyRuns) {
    PluginFixture f;
    // These arguments are used for each write in this test. The last call sends them from the
    // default window and page and succeeds, which proves that the earlier refusals were due to the
    // sender and not to the arguments.
    const json write = {{"path", f.path("Downloads/x.csv")}, {"contents", "x"}};
    // The same write, from a window or page that may not send it, never reaches the disk.
    EXPECT_TRUE(refused_with(f.call("plugin:fs|write_text_file", write, "other"),
                             "not allowed for window \"other\""));
    EXPECT_TRUE(
        refused_with(f.call("plugin:fs|write_text_file", write, "main", "https://evil.example/"),
                     "not allowed for remote content"));
    EXPECT_FALSE(std::filesystem::exists(f.path("Downloads/x.csv")));

    // The fs plugin is registered, but that alone opens nothing: the single command has to be
    // allowed too. A plugin nobody knows is refused in the same way below.
    EXPECT_TRUE(refused_with(f.call("plugin:fs|size", {{"path", f.path("Downloads")}}),
                             "plugin:fs|size is not allowed"));
    EXPECT_TRUE(refused_with(f.call("plugin:nope|x"), "not allowed"));
    EXPECT_TRUE(f.call("plugin:fs|write_text_file", write).has_value());
}

TEST(PluginHost, CommandsWithoutAUseHereAreNotSupported) {
    PluginFixture f;
    // These get another message than a command the capability does not allow, so the page can tell
    // "not permitted" from "not built". They are sent without arguments, and the refusal does not
    // depend on any.
    for (const char* cmd :
         {"plugin:menu|new", "plugin:tray|new", "plugin:image|new", "plugin:resources|close",
          "plugin:event|listen", "plugin:webview|internal_toggle_devtools", "plugin:fs|open",
          "plugin:fs|watch", "plugin:fs|scope-app-index", "plugin:app|bundle_type",
          "plugin:notification|create_channel"}) {
        EXPECT_TRUE(refused_with(f.call(cmd), "is not supported by this program")) << cmd;
    }
}

TEST(PluginHost, EveryBuiltCommandIsInTheTable) {
    PluginFixture f;
    const auto capability = build_app_context().capability;
    const auto built = f.host->built_commands();
    // Without this check an empty list would skip the loop and the test would pass having compared
    // nothing.
    EXPECT_FALSE(built.empty());
    for (const auto& cmd : built) {
        // Entries are looked up by command and context together. A command that is built but has
        // no local entry would be refused for the program's own page.
        EXPECT_TRUE(capability.allowed.contains({cmd, framework::ExecutionContext::local})) << cmd;
    }
}

TEST(AppAndPath, AnswerIdentityAndFolders) {
    PluginFixture f;
    // The three identity values are the ones the fixture put into the host settings.
    EXPECT_EQ(f.call("plugin:app|name"), json("Quilby"));
    EXPECT_EQ(f.call("plugin:app|version"), json("0.2.6"));
    EXPECT_EQ(f.call("plugin:app|identifier"), json("id.quilby.pos"));
    // The page's name for a folder need not match the folder on disk: "Download" leads to
    // "Downloads", and "AppLocalData" to the data folder of the program. "Music" has no entry
    // among the known folders and is an error.
    EXPECT_EQ(f.call("plugin:path|resolve_directory", {{"directory", "Download"}}),
              json(f.path("Downloads")));
    EXPECT_EQ(f.call("plugin:path|resolve_directory", {{"directory", "AppLocalData"}}),
              json(f.path("data/id.quilby.pos")));
    EXPECT_TRUE(refused_with(f.call("plugin:path|resolve_directory", {{"directory", "Music"}}),
                             "unknown folder"));
    EXPECT_EQ(f.call("plugin:path|join", {{"paths", {f.path("Desktop"), "laporan.xlsx"}}}),
              json(f.path("Desktop/laporan.xlsx")));
}

TEST(ProcessAndShell, GoThroughTheirControls) {
    PluginFixture f;
    // The fixture's callback only counts, so the process is not restarted.
    EXPECT_TRUE(f.call("plugin:process|restart").has_value());
    EXPECT_EQ(f.record->restarts, 1);
    // 1.5 is refused and not rounded, and the empty `exit_code` after it shows that the exit
    // callback was not reached.
    EXPECT_TRUE(refused_with(f.call("plugin:process|exit", {{"code", 1.5}}), "whole number"));
    EXPECT_FALSE(f.record->exit_code.has_value());
    EXPECT_TRUE(f.call("plugin:process|exit", {{"code", 3}}).has_value());
    EXPECT_EQ(f.record->exit_code, 3);
    // The address is turned down with an error before anything is launched for it.
    EXPECT_TRUE(
        refused_with(f.call("plugin:shell|open", {{"path", "file:///etc/passwd"}}), "not opened"));
}

TEST(Notification, NeedsNoPermission) {
    PluginFixture f;
    // Permission counts as granted from the start, so asking for it gives "granted" without a
    // question to the user.
    EXPECT_EQ(f.call("plugin:notification|is_permission_granted"), json(true));
    EXPECT_EQ(f.call("plugin:notification|request_permission"), json("granted"));
    // An empty `options` object is not enough: the title is required, and the error names it.
    EXPECT_TRUE(refused_with(f.call("plugin:notification|notify", {{"options", json::object()}}),
                             "`title`"));
}

}  // namespace
}  // namespace quilby::test
