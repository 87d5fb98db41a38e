// The bell's inbox and the swap decision over real HTTP and WebSocket.
#include "server/harness.hpp"

namespace quilby::server::testing {
namespace {

// GoogleTest builds a new fixture object for each TEST_F, so the server and the three tokens below
// are set up again for every test. That is what lets the tests compare unread counts with exact
// numbers.
class Notifications : public ::testing::Test {
  protected:
    // Must stay above the tokens: members are initialised in declaration order, and each token is
    // asked from this server.
    TestServer srv;
    std::string owner = srv.owner_token();
    std::string manager = srv.manager_token();
    std::string cashier = srv.cashier_token();

    // Asks the server whose token it is, so no user id is written into the tests. A reply without
    // a string id throws on the conversion and fails the test.
    std::string id_of(const std::string& token) {
        return srv.get("/api/v1/users/me", token).body["id"];
    }
    // Creates a notification through the server's test route. The status check does not stop the
    // test; the body is still returned, and its id is what the read route needs.
    json notify(const std::string& user_id, const std::string& kind, const std::string& title) {
        const auto a = srv.post("/api/v1/test/wfm/notifications",
                                {{"user_id", user_id}, {"kind", kind}, {"title", title}});
        EXPECT_EQ(a.status, 201) << a.raw;
        return a.body;
    }
    // A reply object without unread_count gives -1, so it cannot pass for an empty inbox, which is
    // 0.
    int64_t count(const std::string& token) {
        return srv.get("/api/v1/wfm/notifications/count", token).body.value("unread_count", -1);
    }
    // Stores a swap in which the cashier's shift is offered to the owner. The returned id names
    // the shift itself: it fits both the decide route and the plain schedule route.
    std::string pending_swap(const std::string& outlet) {
        const auto a =
            srv.post("/api/v1/test/wfm/shift-swaps", {{"user_id", id_of(cashier)},
                                                      {"to_user_id", id_of(owner)},
                                                      {"outlet_id", outlet},
                                                      {"scheduled_start", "2025-03-03T01:00:00Z"},
                                                      {"scheduled_end", "2025-03-03T09:00:00Z"}});
        EXPECT_EQ(a.status, 201) << a.raw;
        return a.body["id"];
    }
};

TEST_F(Notifications, EachUserReadsAndMarksOnlyTheirOwn) {
    const auto mine = notify(id_of(manager), "chat_mention", "Anda disebut");
    notify(id_of(manager), "leave_requested", "Pengajuan cuti");
    notify(id_of(cashier), "swap_decided", "Tukar shift ditolak");

    const auto list = srv.get("/api/v1/wfm/notifications?limit=30", manager);
    ASSERT_EQ(list.status, 200) << list.raw;
    // An ASSERT, because the lines below index into the array and need its entries to exist.
    ASSERT_EQ(list.body["data"].size(), 2u);
    EXPECT_EQ(list.body["data"][0]["title"], "Pengajuan cuti");  // newest first
    EXPECT_EQ(list.body["unread_count"], 2);
    EXPECT_TRUE(list.body["data"][0]["read_at"].is_null());

    // Someone else's notification is unknown to the cashier and stays unread.
    EXPECT_EQ(srv.post("/api/v1/wfm/notifications/" + mine["id"].get<std::string>() + "/read",
                       json::object(), cashier)
                  .status,
              404);
    // Checked with the manager's own count, since a 404 alone would not show that the row was left
    // untouched.
    EXPECT_EQ(count(manager), 2);

    const std::string read = "/api/v1/wfm/notifications/" + mine["id"].get<std::string>() + "/read";
    EXPECT_EQ(srv.post(read, json::object(), manager).status, 200);
    EXPECT_EQ(srv.post(read, json::object(), manager).status, 200);  // twice is still one
    EXPECT_EQ(count(manager), 1);

    EXPECT_EQ(srv.post("/api/v1/wfm/notifications/read-all", json::object(), manager).status, 200);
    // read-all clears the one still unread, the leave request. The cashier's count on the next
    // line shows that it stops at the caller's own rows.
    EXPECT_EQ(count(manager), 0);
    EXPECT_EQ(count(cashier), 1);
    EXPECT_EQ(srv.get("/api/v1/wfm/notifications?limit=abc", manager).status, 400);
    EXPECT_EQ(srv.get("/api/v1/wfm/notifications", "").status, 401);
}

TEST_F(Notifications, ANewNotificationReachesOnlyItsUsersSocket) {
    WsClient manager_ws, cashier_ws;
    // Both sockets are open (101 is the WebSocket upgrade status) before the notification is made,
    // so the cashier's silence later cannot be blamed on a late connection.
    ASSERT_EQ(manager_ws.connect(srv.port(), manager), 101);
    ASSERT_EQ(cashier_ws.connect(srv.port(), cashier), 101);
    notify(id_of(manager), "chat_mention", "Anda disebut");
    const auto event = manager_ws.next_of("notification.created");
    ASSERT_TRUE(event);
    EXPECT_EQ((*event)["notification"]["title"], "Anda disebut");
    // Absence can only be shown by waiting, so this call gets its own limit of 500 and must come
    // back empty.
    EXPECT_FALSE(cashier_ws.next_of("notification.created", 500));
}

TEST_F(Notifications, TheSwapDecisionIsCheckedAndMovesTheShift) {
    const std::string outlet = srv.outlet_id("KSP");
    const std::string shift = pending_swap(outlet);
    const Headers at_outlet{{"X-Outlet-ID", outlet}};
    const std::string decide = "/api/v1/wfm/shift/schedule/swap/" + shift + "/decide";

    // The approvers were told; the requester was not.
    EXPECT_EQ(count(manager), 1);
    EXPECT_EQ(count(cashier), 0);

    // One refused request: the name is printed when the check fails, and the token decides who is
    // asking.
    struct Case {
        const char* name;
        std::string token;
        json body;
        int status;
    };
    // These run while the swap is still pending. After a decision the route answers 409, which
    // would hide the reason each case is meant to meet. Notes of a wrong type are a 400, while
    // text that is too poor a reason, "ok" between spaces, is a 422.
    const std::vector<Case> refused = {
        {"a cashier", cashier, {{"decision", "approved"}, {"notes", nullptr}}, 403},
        {"an unknown decision", manager, {{"decision", "maybe"}}, 400},
        {"a rejection without a real reason",
         manager,
         {{"decision", "rejected"}, {"notes", "  ok "}},
         422},
        {"notes of the wrong type", manager, {{"decision", "rejected"}, {"notes", 5}}, 400},
    };
    for (const auto& c : refused)
        EXPECT_EQ(srv.put(decide, c.body, c.token, at_outlet).status, c.status) << c.name;

    const auto ok =
        srv.put(decide, {{"decision", "approved"}, {"notes", nullptr}}, manager, at_outlet);
    ASSERT_EQ(ok.status, 200) << ok.raw;
    EXPECT_EQ(ok.body["swap_status"], "approved");
    // The approval hands the shift to the user named in to_user_id, here the owner.
    EXPECT_EQ(ok.body["user_id"], id_of(owner));
    // The owner may decide and the reason is long enough, so the only thing left to refuse is that
    // the swap is already decided.
    EXPECT_EQ(srv.put(decide, {{"decision", "rejected"}, {"notes", "terlambat"}}, owner, at_outlet)
                  .status,
              409);

    // The cashier's count was 0 before the decision, so the single entry must come from the
    // approval; the refused attempts left nothing.
    const auto cashier_inbox = srv.get("/api/v1/wfm/notifications", cashier);
    ASSERT_EQ(cashier_inbox.body["data"].size(), 1u);
    EXPECT_EQ(cashier_inbox.body["data"][0]["kind"], "swap_decided");
    EXPECT_EQ(cashier_inbox.body["data"][0]["actionable"], false);
    EXPECT_EQ(count(owner), 2);  // the swap request and the new shift

    // Another organisation cannot see the shift.
    const auto other = srv.register_org("Toko Lain", "pemilik@lain.test");
    // The new organisation's token is a valid one, so the 404 comes from the shift's scope and not
    // from a failed sign-in, which answers 401.
    EXPECT_EQ(srv.get("/api/v1/wfm/shift/schedule/" + shift, other["access_token"]).status, 404);
}

}  // namespace
}  // namespace quilby::server::testing
