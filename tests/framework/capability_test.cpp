// The built-in capability resolved against the permission manifests, and the check in front of
// every plugin command.
#include "framework/capability.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/app_context.hpp"

namespace quilby::framework {
namespace {

// Resolved once, on the first call, and shared by the tests below. The reference stays valid until
// the program ends, and being const it lets no test alter the table for another.
const ResolvedCapability& built_in() {
    static const ResolvedCapability c = build_app_context().capability;
    return c;
}

// Counts the separate grants of a command for local content. A command that no permission allows
// has no key and gives 0, so absence can be tested like any other number.
std::size_t entries(const std::string& command) {
    const auto it = built_in().allowed.find(CommandKey{command, ExecutionContext::local});
    return it == built_in().allowed.end() ? 0 : it->second.size();
}

// The totals and the group table have to agree: the first numbers of the groups add up to 143 and
// the second to 235. A new grant changes its group and the total together.
TEST(BuiltInCapability, ResolvesToTheTableOfAllowedCommands) {
    const auto& c = built_in();
    EXPECT_EQ(c.allowed.size(), 143u);
    EXPECT_EQ(c.allowed_entry_count(), 235u);
    EXPECT_TRUE(c.denied.empty());

    // Keys and entries per command group.
    const std::map<std::string, std::pair<int, int>> groups = {
        {"app", {7, 7}},     {"dialog", {5, 7}},    {"event", {4, 4}},          {"fs", {26, 115}},
        {"image", {5, 5}},   {"menu", {22, 22}},    {"notification", {16, 16}}, {"path", {8, 8}},
        {"process", {2, 2}}, {"resources", {1, 1}}, {"shell", {1, 1}},          {"tray", {11, 11}},
        {"updater", {4, 4}}, {"webview", {4, 4}},   {"window", {27, 28}},
    };
    std::map<std::string, std::pair<int, int>> actual;
    for (const auto& [key, list] : c.allowed) {
        EXPECT_EQ(key.context, ExecutionContext::local) << key.command;
        // The 7 is the length of "plugin:". In "plugin:fs|mkdir" the bar is at position 9, so two
        // characters are taken and the group is "fs".
        const auto group = key.command.substr(7, key.command.find('|') - 7);
        actual[group].first += 1;
        actual[group].second += static_cast<int>(list.size());
        for (const auto& e : list) {
            // Compared as a whole list, so an entry that named a second window beside "main" would
            // fail too.
            EXPECT_EQ(e.windows, std::vector<std::string>{"main"}) << key.command;
            EXPECT_TRUE(e.webviews.empty()) << key.command;
        }
    }
    EXPECT_EQ(actual, groups);
}

// A command that several permissions allow keeps one entry for each, so the numbers show where
// access comes from. They also explain the group table: save and open with two grants each make 7
// entries out of 5 dialog commands, and is_fullscreen is the one extra window entry.
TEST(BuiltInCapability, CountsEachGrantOfACommand) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"plugin:fs|mkdir", 6},            // five write permissions and fs:default
        {"plugin:fs|read_file", 5},        // four read permissions and fs:default
        {"plugin:fs|open", 4},             // the read permissions only
        {"plugin:fs|write_text_file", 5},  // the write permissions
        {"plugin:fs|scope-app-index", 1},
        {"plugin:dialog|save", 2},
        {"plugin:dialog|open", 2},
        {"plugin:dialog|ask", 1},
        {"plugin:window|is_fullscreen", 2},
        {"plugin:window|set_fullscreen", 1},
        {"plugin:path|resolve_directory", 1},
        {"plugin:updater|download_and_install", 1},
        {"plugin:process|restart", 1},
        {"plugin:app|framework_version", 1},
        {"plugin:fs|size", 0},
        {"plugin:window|set_title", 0},
    };
    for (const auto& [command, n] : cases) EXPECT_EQ(entries(command), n) << command;

    // set_fullscreen comes from its own permission, not from the default window set.
    const auto& fullscreen =
        built_in().allowed.at(CommandKey{"plugin:window|set_fullscreen", ExecutionContext::local});
    // The case above found a single entry, so index 0 is the whole list. Both names are equal
    // because the capability lists the permission directly; through a set, granted_by would
    // differ.
    EXPECT_EQ(fullscreen[0].permission, "core:window:allow-set-fullscreen");
    EXPECT_EQ(fullscreen[0].granted_by, "core:window:allow-set-fullscreen");
}

// A path is counted once for each scope entry that holds it, so 2 stands for two entries with the
// same folder. The expected counts add up to the 18 entries.
TEST(BuiltInCapability, FileScopeHasEachFolderOncePerPermission) {
    const auto& scope = built_in().scope_allow.at("fs");
    std::map<std::string, int> paths;
    for (const auto& e : scope) paths[e.value.at("path").get<std::string>()] += 1;
    EXPECT_EQ(scope.size(), 18u);
    const std::map<std::string, int> expected = {
        {"$DOCUMENT", 2},     {"$DOCUMENT/**", 2},     {"$DOWNLOAD", 2}, {"$DOWNLOAD/**", 2},
        {"$DESKTOP", 1},      {"$DESKTOP/**", 1},      {"$APPDATA", 2},  {"$APPDATA/**", 2},
        {"$APPLOCALDATA", 2}, {"$APPLOCALDATA/**", 2},
    };
    EXPECT_EQ(paths, expected);
    // Without a deny list nothing is taken away from the folders above.
    EXPECT_FALSE(built_in().scope_deny.contains("fs"));
}

TEST(Authorize, RefusesWhatTheTableDoesNotGrant) {
    struct Case {
        const char* command;
        const char* window;
        ExecutionContext context;
        const char* refusal;  // nullptr: allowed
    };
    // The refusals differ by cause: no grant at all, a grant for another window, or a grant for
    // local content only. "mainx" checks that a window pattern must match the whole label and not
    // just its beginning.
    const Case cases[] = {
        {"plugin:dialog|save", "main", ExecutionContext::local, nullptr},
        {"plugin:window|set_fullscreen", "main", ExecutionContext::local, nullptr},
        {"plugin:fs|size", "main", ExecutionContext::local, "no permission grants it"},
        {"plugin:nothing|here", "main", ExecutionContext::local, "no permission grants it"},
        {"plugin:dialog|save", "settings", ExecutionContext::local,
         "not allowed for window \"settings\""},
        {"plugin:dialog|save", "main", ExecutionContext::remote, "not allowed for remote content"},
        {"plugin:fs|write_file", "mainx", ExecutionContext::local, "not allowed for window"},
    };
    for (const auto& c : cases) {
        const auto r = authorize(built_in(), c.command, c.window, c.context);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(r.has_value()) << c.command << " " << r.error();
        } else {
            ASSERT_FALSE(r.has_value()) << c.command << " from " << c.window;
            // Only a fragment is compared, so the wording around it may change, but the message
            // must give the cause and also name the command.
            EXPECT_NE(r.error().find(c.refusal), std::string::npos) << r.error();
            EXPECT_NE(r.error().find(c.command), std::string::npos) << r.error();
        }
    }
}

// The manifest holds bare names, and the resolved key adds the group, so "a" becomes
// "plugin:demo|a".
TEST(ResolveCapability, WindowPatternsAndDenials) {
    const std::string_view manifests[] = {R"({"identifier":"demo","group":"demo",
        "permissions":{"allow-a":{"commands":{"allow":["a","b"]}},
                       "deny-b":{"commands":{"deny":["b"]}}},
        "sets":{"default":["allow-a","deny-b"]}})"};
    // "pos-*" matches "pos-2" but not "main", so the same command is allowed in one window and
    // refused in the other.
    const auto c = resolve_capability(
        R"({"identifier":"x","windows":["pos-*"],"permissions":["demo:default"]})", manifests);
    ASSERT_TRUE(c.has_value()) << c.error();
    EXPECT_TRUE(authorize(*c, "plugin:demo|a", "pos-2", ExecutionContext::local).has_value());
    EXPECT_FALSE(authorize(*c, "plugin:demo|a", "main", ExecutionContext::local).has_value());
    // allow-a grants b and deny-b takes it back, which shows that a denial wins over a grant from
    // the same set. The text must say "denied", so it can be told from a command that nobody
    // granted.
    const auto denied = authorize(*c, "plugin:demo|b", "pos-2", ExecutionContext::local);
    ASSERT_FALSE(denied.has_value());
    EXPECT_NE(denied.error().find("denied"), std::string::npos);
}

TEST(ResolveCapability, BadDataFailsWithItsReason) {
    // The sets loop and loop2 refer to each other, once with the group prefix and once without, so
    // the cycle is found only if both spellings lead to the same set.
    const std::string_view demo = R"({"identifier":"demo","group":"demo",
        "permissions":{"allow-a":{"commands":{"allow":["a"]}}},
        "sets":{"default":["allow-a"],"loop":["demo:loop2"],"loop2":["loop"]}})";
    const std::string_view one[] = {demo};
    const std::string_view twice[] = {demo, demo};
    struct Case {
        const char* capability;
        // A span does not own its elements, so the arrays one and twice must live as long as the
        // cases do.
        std::span<const std::string_view> manifests;
        const char* reason;
    };
    // Each case has one defect, so its reason cannot be hidden by another. An empty permissions
    // list is accepted as valid data, as the case without windows shows by failing on the windows,
    // whereas a missing list is a parse error.
    const Case cases[] = {
        {R"({"identifier":"x","windows":["main"],"permissions":["demo:nope"]})", one,
         "unknown permission demo:nope"},
        {R"({"identifier":"x","windows":["main"],"permissions":["other:default"]})", one,
         "unknown permission other:default"},
        {R"({"identifier":"x","windows":["main"],"permissions":["demo:loop"]})", one,
         "includes itself"},
        {R"({"identifier":"x","windows":["main"],"permissions":["demo:default"]})", twice,
         "given twice"},
        {R"({"identifier":"x","windows":["main"],"remote":{"urls":["https://*"]},"permissions":[]})",
         one, "remote"},
        {R"({"identifier":"x","windows":[],"permissions":[]})", one, "names no window"},
        {R"({"identifier":"x","windows":["main"]})", one, "does not parse"},
    };
    for (const auto& c : cases) {
        const auto r = resolve_capability(c.capability, c.manifests);
        // The assertion comes first because only a failed result has an error text to search.
        ASSERT_FALSE(r.has_value()) << c.capability;
        EXPECT_NE(r.error().find(c.reason), std::string::npos) << r.error();
    }
}

}  // namespace
}  // namespace quilby::framework
