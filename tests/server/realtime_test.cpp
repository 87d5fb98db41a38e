// The realtime channel: token check, ping/pong, and events only for the user's organisation.
#include "harness.hpp"

namespace quilby::server::testing {
namespace {

TEST(Realtime, RefusesAMissingOrUnknownToken) {
    TestServer srv;
    const Headers upgrade = {{"Connection", "Upgrade"},
                             {"Upgrade", "websocket"},
                             {"Sec-WebSocket-Version", "13"},
                             {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="}};
    for (const char* target : {"/api/v1/ws", "/api/v1/ws?token=", "/api/v1/ws?token=abc"})
        EXPECT_EQ(srv.request(bhttp::verb::get, target, std::nullopt, upgrade).status, 401)
            << target;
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
    ws.send({{"type", "ping"}});
    EXPECT_TRUE(ws.next_of("pong").has_value());
}

TEST(Realtime, EventsReachOnlyTheirOrganisation) {
    TestServer srv;
    const std::string other = srv.register_org("Toko Lain", "owner@lain.test")["access_token"];
    WsClient mine, theirs;
    ASSERT_EQ(mine.connect(srv.port(), srv.manager_token()), 101);
    ASSERT_EQ(theirs.connect(srv.port(), other), 101);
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
    const auto first = theirs.next();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ((*first)["type"], "pong");
}

}  // namespace
}  // namespace quilby::server::testing
