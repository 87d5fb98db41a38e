// The organisation's users as GET /users answers them: everyone sees who is who; contact
// details and sign-in times only reach those who manage staff.
#include "server/harness.hpp"

namespace quilby::server::testing {
namespace {

TEST(UsersList, ContactsOnlyForThoseWhoManageStaff) {
    TestServer srv;
    const std::string cashier = srv.cashier_token(), manager = srv.manager_token();
    srv.register_org("Toko Lain", "lain@toko.test");

    const auto as_cashier = srv.get("/api/v1/users", cashier);
    ASSERT_EQ(as_cashier.status, 200) << as_cashier.raw;
    ASSERT_EQ(as_cashier.body["data"].size(), srv.demo()["users"].size());  // no other org's
    for (const auto& u : as_cashier.body["data"]) {
        for (const char* key : {"id", "name", "role_name", "is_active"})
            EXPECT_TRUE(u.contains(key)) << key;
        for (const char* key : {"email", "phone", "last_login_at", "permissions"})
            EXPECT_FALSE(u.contains(key)) << key;
    }

    const auto as_manager = srv.get("/api/v1/users", manager);
    ASSERT_EQ(as_manager.status, 200);
    bool saw_cashier = false;
    for (const auto& u : as_manager.body["data"]) {
        EXPECT_TRUE(u.contains("email") && u.contains("phone")) << u;
        if (u["role_name"] == "Cashier") {
            saw_cashier = true;
            EXPECT_EQ(u["email"], "kasir@kopisenja.test");
            EXPECT_TRUE(u["last_login_at"].is_string());  // signed in above
        }
    }
    EXPECT_TRUE(saw_cashier);

    // A cashier granted "employee.view" sees them too.
    ASSERT_EQ(srv.post("/api/v1/test/users/permissions",
                       {{"email", "kasir@kopisenja.test"}, {"permissions", {"employee.view"}}})
                  .status,
              200);
    const auto granted = srv.get("/api/v1/users", srv.cashier_token());
    EXPECT_TRUE(granted.body["data"][0].contains("email"));
}

}  // namespace
}  // namespace quilby::server::testing
