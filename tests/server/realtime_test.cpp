// The realtime channel: token check, ping/pong, events only for the user's organisation, and
// only while the sign-in the socket was opened with lasts.
#include <functional>

#include "harness.hpp"

namespace quilby::server::testing {
namespace {

TEST(Realtime, RefusesAMissingOrUnknownToken) {
    TestServer srv;
    // A full set of upgrade headers, so the 401 is owed to the token and not to a malformed
    // handshake.
    const Headers upgrade = {{"Connection", "Upgrade"},
                             {"Upgrade", "websocket"},
                             {"Sec-WebSocket-Version", "13"},
                             {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="}};
    for (const char* target : {"/api/v1/ws", "/api/v1/ws?token=", "/api/v1/ws?token=abc"})
        EXPECT_EQ(srv.request(bhttp::verb::get, target, std::nullopt, upgrade).status, 401)
            << target;
    // The same refusal through the real client, whose connect returns the HTTP status of the
    // handshake; 101 would mean that the socket was opened.
    WsClient ws;
    EXPECT_NE(ws.connect(srv.port(), "abc"), 101);
}

TEST(Realtime, AnswersEveryPing) {
    TestServer srv;
    WsClient ws;
    ASSERT_EQ(ws.connect(srv.port(), srv.owner_token()), 101);
    for (int i = 0; i < 3; ++i) {
        ws.send({{"type", "ping"}});
        EXPECT_TRUE(ws.next_of("pong").has_value()) << i;
    }
    // Frames that are not pings, or not JSON, are ignored without closing the line.
    ws.send({{"type", "hello"}});
    // The pong to this ping shows that the unknown frame before it did not close the connection.
    ws.send({{"type", "ping"}});
    EXPECT_TRUE(ws.next_of("pong").has_value());
}

TEST(Realtime, EventsReachOnlyTheirOrganisation) {
    TestServer srv;
    // Registering a second organisation returns its owner's token, which gives a listener outside
    // the demo organisation.
    const std::string other = srv.register_org("Toko Lain", "owner@lain.test")["access_token"];
    WsClient mine, theirs;
    ASSERT_EQ(mine.connect(srv.port(), srv.manager_token()), 101);
    ASSERT_EQ(theirs.connect(srv.port(), other), 101);
    // Both greetings are read before anything is posted. Otherwise the event could be sent before
    // a socket is listening, and the greeting would be the frame that theirs.next() picks up
    // below.
    ASSERT_TRUE(mine.next_of("connected"));
    ASSERT_TRUE(theirs.next_of("connected"));

    const auto created =
        srv.post("/api/v1/pin-approval/request", {{"surface", "data.export"}}, srv.cashier_token());
    ASSERT_EQ(created.status, 201);
    const auto event = mine.next_of("pin_approval.requested");
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ((*event)["request"]["id"], created.body["id"]);

    // The other organisation's line carries only its own pong.
    theirs.send({{"type", "ping"}});
    // next() takes whatever frame comes first, where next_of would pass over other types. An event
    // leaked to this organisation ahead of the pong therefore fails the type check.
    const auto first = theirs.next();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ((*first)["type"], "pong");
}

TEST(Realtime, ASocketHearsNothingOnceItsSignInHasEnded) {
    TestServer srv;
    // The user is picked by position in the demo data; the assert on the role stops the test if
    // that order changes.
    const json& manager = srv.demo()["users"][1];
    ASSERT_EQ(manager["role_name"], "Manager");
    const auto sign_in = [&] { return srv.login(manager["email"], manager["password"]); };
    // Publishes to the organisation named in the login answer. It sends no token, so it still
    // works after that login has been ended.
    const auto event = [&](const json& login) {
        return srv.post("/api/v1/test/realtime/publish",
                        {{"org_id", login["user"]["org_id"]}, {"event", {{"type", "x.changed"}}}});
    };
    struct Case {
        const char* name;
        std::function<void(const json& login)> end;
        bool closed_at_once;  // else at the next event or ping
    };
    const std::vector<Case> cases = {
        {"still signed in", [](const json&) {}, false},
        {"signed out",
         [&](const json& login) {
             ASSERT_EQ(
                 srv.post("/api/v1/auth/logout", json::object(), login["access_token"]).status,
                 200);
         },
         true},
        {"the password changed on another device",
         [&](const json&) {
             // The change is made from a second session, so the socket under test belongs to a
             // session that did not ask for it.
             const auto other = sign_in();
             ASSERT_EQ(srv.put("/api/v1/users/me/password",
                               {{"current_password", manager["password"]},
                                {"new_password", "ganti-baru-2029"}},
                               other["access_token"])
                           .status,
                       200);
             // Puts the old password back, because sign_in uses it for the cases that follow. The
             // second session's token is still accepted after its own change.
             ASSERT_EQ(srv.put("/api/v1/users/me/password",
                               {{"current_password", "ganti-baru-2029"},
                                {"new_password", manager["password"]}},
                               other["access_token"])
                           .status,
                       200);
         },
         true},
        {"a replayed refresh token ended the session",
         [&](const json& login) {
             // The first use of the refresh token succeeds. Using the same token again 31 seconds
             // later gets a 401, and that replay is what ends the session and closes its socket.
             const json refresh = {{"refresh_token", login["refresh_token"]}};
             ASSERT_EQ(srv.post("/api/v1/auth/refresh", refresh).status, 200);
             srv.advance_clock(31);  // past the grace of parallel refreshes
             ASSERT_EQ(srv.post("/api/v1/auth/refresh", refresh).status, 401);
         },
         true},
        {"the token expired", [&](const json&) { srv.advance_clock(60 * 60 + 1); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case signs in afresh, after any clock moves and ended sessions of the cases before
        // it, so its token starts valid at the current server time.
        const json login = sign_in();
        WsClient ws;
        ASSERT_EQ(ws.connect(srv.port(), login["access_token"]), 101);
        ASSERT_TRUE(ws.next_of("connected"));
        c.end(login);
        // When the end itself closes the socket, nothing is published and the close must arrive
        // within 1.5 seconds. The other cases need an event to show whether the socket still
        // hears.
        if (c.closed_at_once) {
            EXPECT_TRUE(ws.closed_by_server(1500));
            continue;
        }
        ASSERT_EQ(event(login).status, 200);
        const auto heard = ws.next_of("x.changed", 1500);
        // Only the untouched sign-in may hear the event. That case also proves that publishing
        // works, without which the silence of the expired token would show nothing.
        EXPECT_EQ(heard.has_value(), std::string(c.name) == "still signed in");
    }
    // A socket whose token expired is also closed at its next ping, so the page reconnects
    // with the token it has now.
    const json login = sign_in();
    WsClient ws;
    ASSERT_EQ(ws.connect(srv.port(), login["access_token"]), 101);
    ASSERT_TRUE(ws.next_of("connected"));
    // One second past the hour, as in the expiry case above, but here no event is published, so
    // the ping alone has to bring about the close.
    srv.advance_clock(60 * 60 + 1);
    ws.send({{"type", "ping"}});
    EXPECT_TRUE(ws.closed_by_server(1500));
}

}  // namespace
}  // namespace quilby::server::testing
