// The server's menu rules against the same table of users the web interface's menu is
// checked against (tests/support/menu_rule_cases.json).
#include "api/menu_rules.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "server/harness.hpp"

namespace quilby::server::testing {
namespace {

// Parses the shared table afresh from the source tree, so the result doesn't depend on the
// directory the test runs in. If the file can't be opened, json::parse gets no input and throws,
// which fails the test.
json shared_cases() {
    std::ifstream in(std::string(QUILBY_SOURCE_DIR) + "/tests/support/menu_rule_cases.json");
    return json::parse(in);
}

TEST(MenuRules, AgreeWithTheMenuOverTheSharedTable) {
    const json doc = shared_cases();
    // With an empty list the loop below would run zero times and the test would pass without
    // checking one rule.
    ASSERT_FALSE(doc["cases"].empty());
    for (const auto& c : doc["cases"]) {
        const json& user = c["user"];
        Principal p;
        p.role_name = user.value("role_name", "");
        p.permissions = parse_permissions(user.value("permissions", json()));
        // No list and an empty list are different inputs: a missing or null enabled_modules leaves
        // this as nullopt, while [] becomes a list with no modules. Entries that aren't strings
        // are dropped.
        std::optional<std::vector<std::string>> modules;
        if (user.contains("enabled_modules") && user["enabled_modules"].is_array()) {
            modules.emplace();
            for (const auto& m : user["enabled_modules"])
                if (m.is_string()) modules->push_back(m);
        }
        // Each case needs both keys, since a const json can't be indexed by a key it lacks. An id
        // under "refused" must still name a known screen, so a misspelt id can't pass as a
        // refusal.
        for (const auto& [key, expected] :
             {std::pair{"allowed", true}, std::pair{"refused", false}}) {
            for (const auto& id : c[key]) {
                const ScreenRule* rule = screen_rule(id.get<std::string>());
                ASSERT_NE(rule, nullptr) << id;
                EXPECT_EQ(menu_rule_allows(*rule, p, modules), expected) << c["name"] << ": " << id;
            }
        }
    }
}

TEST(MenuRules, RoleListsAndUnknownScreens) {
    EXPECT_EQ(manager_roles(), (std::vector<std::string>{"owner", "manager", "hr", "admin"}));
    EXPECT_EQ(hr_admin_roles(), (std::vector<std::string>{"owner", "hr", "admin"}));
    EXPECT_EQ(screen_rule("noSuchScreen"), nullptr);
    ASSERT_NE(screen_rule("compReport"), nullptr);
    EXPECT_EQ(screen_rule("compReport")->roles, hr_admin_roles());
}

// By screen id, as families call it: the organisation's own module list counts.
TEST(MenuRules, ScreenAllowedReadsTheOrganisationsModules) {
    TestServer srv;
    const json me = srv.get("/api/v1/users/me", srv.cashier_token()).body;
    Principal cashier;
    cashier.org_id = me["org_id"];
    cashier.role_name = me["role_name"];
    auto& store = srv.server().services().store;
    // A failed read also comes back as false, so the has_value check keeps a database error from
    // passing as a refusal.
    const auto allowed = [&](const char* screen) {
        auto r = store.read([&](Db& db) { return screen_allowed(db, cashier, screen); });
        EXPECT_TRUE(r.has_value());
        return r.value_or(false);
    };
    EXPECT_TRUE(allowed("tables"));  // the demo organisation serves food
    EXPECT_FALSE(allowed("compReport"));
    EXPECT_FALSE(allowed("noSuchScreen"));
    // Runs after the checks above because it changes the stored organisation. With no modules
    // "tables" is lost while "pos" stays, so only the first depends on the list.
    srv.sql("UPDATE organizations SET enabled_modules = '[]' WHERE id = ?", {{cashier.org_id}});
    EXPECT_FALSE(allowed("tables"));
    EXPECT_TRUE(allowed("pos"));
}

}  // namespace
}  // namespace quilby::server::testing
