// What an authenticated read knows of the signed-in user (the server keeps it between
// requests) follows each change to them at once, however often the same token has just been
// read.
#include <functional>

#include "server/harness.hpp"

namespace quilby::server::testing {
namespace {

// Checks that a signed-in user's requests reflect what the database holds now, not what it held
// when the token was issued. Each case starts a server, signs the demo cashier in twice, and reads
// the profile and stock until repeated requests succeed. It then changes one thing and reads again
// with the tokens it already has. A second test compares the profile with the stored columns,
// including malformed ones, and with the answer of a new sign-in.
const json& demo_cashier(const TestServer& srv) {
    for (const auto& u : srv.demo()["users"])
        if (u["role_name"] == "Cashier") return u;
    throw std::runtime_error("no cashier");
}

// The demo cashier signed in on two devices, on a server of its own.
struct Cashier {
    // A server for each instance keeps one case's changes from reaching the next, so cases may
    // rewrite users and organisations freely.
    TestServer srv;
    std::string token, other, user_id, pusat, utara;

    Cashier() {
        const auto& u = demo_cashier(srv);
        const json first = srv.login(u["email"], u["password"]);
        token = first["access_token"];
        user_id = first["user"]["id"];
        // A second sign-in of the same user gives another session, which tells a change to one
        // session from a change to the user.
        other = srv.login(u["email"], u["password"])["access_token"];
        pusat = srv.outlet_id("KSP");
        utara = srv.outlet_id("KSU");
    }
    // Users, roles and outlets change through back-office pages that write these rows.
    void change(const std::string& sql, const SqlArgs& args) {
        // Writes to the store directly, as no endpoint call is involved. A failed write is
        // recorded, but the assertion leaves only this helper, so the calling test goes on.
        auto r = srv.server().services().store.write(
            [&](Db& db) -> Result<int64_t> { return db.run(sql, args); });
        ASSERT_TRUE(r) << r.error();
    }
    int me(const std::string& t) { return srv.get("/api/v1/users/me", t).status; }
    json me_body() { return srv.get("/api/v1/users/me", token).body; }
    // The status tells three things apart: 200 when the outlet may be read, 403 when the user is
    // known but the outlet is not theirs, 401 when the token no longer counts. One row per page is
    // enough for that.
    int stock(const std::string& outlet) {
        return srv.get("/api/v1/inventory?per_page=1&outlet_id=" + outlet, token).status;
    }
};

TEST(SignedInUser, EveryChangeIsSeenByTheNextRead) {
    struct Case {
        const char* what;
        std::function<void(Cashier&)> change;
        std::function<void(Cashier&)> check;
    };
    const std::vector<Case> cases = {
        {"sign-out",
         [](Cashier& c) {
             ASSERT_EQ(c.srv.post("/api/v1/auth/logout", json::object(), c.token).status, 200);
         },
         [](Cashier& c) {
             // Both endpoints must refuse the token, as both had accepted it just before. The
             // other session goes on.
             EXPECT_EQ(c.me(c.token), 401);
             EXPECT_EQ(c.stock(c.pusat), 401);
             EXPECT_EQ(c.me(c.other), 200);
         }},
        {"password changed on the other device",
         [](Cashier& c) {
             // Sent from the other device, so the token under test belongs to the session that has
             // to end.
             ASSERT_EQ(c.srv
                           .put("/api/v1/users/me/password",
                                {{"current_password", demo_cashier(c.srv)["password"]},
                                 {"new_password", "baru-sekali-123"}},
                                c.other)
                           .status,
                       200);
         },
         [](Cashier& c) {
             EXPECT_EQ(c.me(c.token), 401);
             EXPECT_EQ(c.me(c.other), 200);
         }},
        {"role",
         [](Cashier& c) {
             c.change("UPDATE users SET role_name = 'Owner' WHERE id = ?", {c.user_id});
         },
         [](Cashier& c) {
             EXPECT_EQ(c.me_body()["role_name"], "Owner");
             // No outlet was assigned: the role alone opens the second one, which answered 403
             // before the change.
             EXPECT_EQ(c.stock(c.utara), 200);
         }},
        {"permissions",
         [](Cashier& c) {
             c.change("UPDATE users SET permissions = '[\"report.view_all\"]' WHERE id = ?",
                      {c.user_id});
         },
         [](Cashier& c) {
             EXPECT_EQ(c.me_body()["permissions"], json::array({"report.view_all"}));
             // The permission to see all reports also opens stock at an outlet the cashier is not
             // assigned to.
             EXPECT_EQ(c.stock(c.utara), 200);
         }},
        {"outlet added",
         [](Cashier& c) {
             c.change("INSERT INTO user_outlets (user_id, outlet_id) VALUES (?, ?)",
                      {c.user_id, c.utara});
         },
         [](Cashier& c) {
             EXPECT_EQ(c.me_body()["outlet_ids"].size(), 2u);
             EXPECT_EQ(c.stock(c.utara), 200);
         }},
        {"outlet taken away",
         [](Cashier& c) {
             c.change("DELETE FROM user_outlets WHERE user_id = ? AND outlet_id = ?",
                      {c.user_id, c.pusat});
         },
         [](Cashier& c) {
             EXPECT_EQ(c.me_body()["outlet_ids"], json::array());
             // The session is still good and only the outlet is gone, hence 403 and not 401.
             EXPECT_EQ(c.stock(c.pusat), 403);
         }},
        {"organisation",
         [](Cashier& c) {
             // There is no WHERE clause, so it rewrites every organisation on this case's own
             // server.
             c.change("UPDATE organizations SET name = 'Kopi Senja Baru', enabled_modules = '[]'",
                      {});
         },
         [](Cashier& c) {
             EXPECT_EQ(c.me_body()["org_name"], "Kopi Senja Baru");
             EXPECT_EQ(c.me_body()["enabled_modules"], json::array());
         }},
        {"access token expired", [](Cashier& c) { c.srv.advance_clock(60 * 60 + 1); },
         [](Cashier& c) {
             EXPECT_EQ(c.me(c.token), 401);
             EXPECT_EQ(c.stock(c.pusat), 401);
         }},
        {"deactivated",
         [](Cashier& c) { c.change("UPDATE users SET is_active = 0 WHERE id = ?", {c.user_id}); },
         [](Cashier& c) {
             EXPECT_EQ(c.me(c.token), 401);
             EXPECT_EQ(c.me(c.other), 401);
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Cashier c;
        // Read first, so whatever the server keeps of this user is warm.
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(c.me(c.token), 200);
            ASSERT_EQ(c.stock(c.pusat), 200);
        }
        // Shows that the second outlet is closed before the change, so a 200 afterwards can only
        // come from the change.
        ASSERT_EQ(c.stock(c.utara), 403);
        k.change(c);
        k.check(c);
    }
}

TEST(SignedInUser, TheProfileIsTheStoredUserAsTheSignInAnswerHasIt) {
    struct Case {
        // The first two members are column text written as it stands, the last two what the
        // profile must make of it.
        const char* permissions;
        const char* modules;
        json want_permissions;
        json want_modules;
    };
    // Entries that are not text are dropped, so the 7 disappears and its neighbours stay. Text
    // that is not JSON gives an empty list, and so does JSON that is not a list, such as an
    // object. A JSON string whose content looks like a list is not unpacked and also gives an
    // empty list.
    const std::vector<Case> cases = {
        {R"(["report.view_all", 7, "stock.edit"])",
         R"(["fnb", "retail"])",
         {"report.view_all", "stock.edit"},
         {"fnb", "retail"}},
        {"not json", R"({"fnb": true})", json::array(), json::array()},
        {R"("[\"admin.all\"]")", "[]", json::array(), json::array()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.permissions);
        Cashier c;
        // The quotes and the line break in the phone number must be escaped for the answer to stay
        // valid JSON, and the NULL e-mail must come out as null.
        c.change("UPDATE users SET permissions = ?, email = NULL, phone = ? WHERE id = ?",
                 {k.permissions, "0812 \"rumah\"\n", c.user_id});
        c.change("UPDATE organizations SET enabled_modules = ?", {k.modules});
        const auto me = c.srv.get("/api/v1/users/me", c.token);
        ASSERT_EQ(me.status, 200) << me.raw;
        // The text a dumped json object would be: members in name order, nothing between.
        EXPECT_EQ(me.raw, me.body.dump());
        EXPECT_EQ(me.body["permissions"], k.want_permissions);
        EXPECT_EQ(me.body["enabled_modules"], k.want_modules);
        EXPECT_TRUE(me.body["email"].is_null());
        EXPECT_EQ(me.body["phone"], "0812 \"rumah\"\n");
        EXPECT_EQ(me.body["outlet_ids"], json::array({c.pusat}));
        for (const char* flag : {"is_active", "has_pin", "two_factor_enabled"})
            EXPECT_TRUE(me.body[flag].is_boolean()) << flag;
        EXPECT_EQ(me.body["is_active"], true);
        EXPECT_EQ(me.body["has_pin"], true);
        EXPECT_EQ(me.body["two_factor_enabled"], false);
        const auto& u = demo_cashier(c.srv);
        // Sign-in needs the e-mail that was set to NULL above, so it is put back first. The odd
        // permissions and modules stay, so both answers have to read them alike.
        c.change("UPDATE users SET email = ? WHERE id = ?",
                 {u["email"].get<std::string>(), c.user_id});
        EXPECT_EQ(c.srv.login(u["email"], u["password"])["user"], c.me_body());
    }
}

}  // namespace
}  // namespace quilby::server::testing
