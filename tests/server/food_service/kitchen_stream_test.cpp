// The kitchen event stream over a real socket: who may open it, its framing (LF only), the
// events of the outlet's kitchen and only of it, and the heartbeat comment.
#include "http/event_stream.hpp"
#include "server/food_service/food_fixture.hpp"
#include "server/food_service/stream_client.hpp"

namespace quilby::server::testing {
namespace {

using KitchenStream = FoodService;

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The stream's blocks, each cut at the blank line, comments left out.
std::vector<std::string> blocks(const std::string& text) {
    // Text after the last blank line is not returned, so a block still arriving is not counted.
    // "event: a\ndata: {}\n\n: ping\n\nevent" yields one block: the ping is a comment and the tail
    // is unfinished.
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find("\n\n", start)) != std::string::npos; start = end + 2)
        if (text[start] != ':') out.push_back(text.substr(start, end - start));
    return out;
}

TEST_F(KitchenStream, OpensOnlyForABearerOfAnOutletOfTheirOwn) {
    const std::string other = srv.register_org("Toko Lain", "owner@lain.test")["access_token"];
    const std::string path = "/api/v1/kds/stream?outlet_id=";
    // Sign-in is judged before access: without a valid bearer token the answer is 401 even for a
    // real outlet. A valid token gets 403 for an outlet or organisation that is not its own, and
    // 400 when no outlet is named.
    const struct {
        std::string target;
        Headers headers;
        int status;
    } cases[] = {
        {path + pusat, {}, 401},
        {path + pusat, {{"Authorization", "Bearer nope"}}, 401},
        {path + "?token=" + kasir, {}, 401},  // the WebSocket's way is not this one's
        {path + pusat, {{"Authorization", "Bearer " + other}}, 403},
        {path + utara, {{"Authorization", "Bearer " + kasir}}, 403},
        {"/api/v1/kds/stream", {{"Authorization", "Bearer " + kasir}}, 400},
        {path + pusat, {{"Authorization", "Bearer " + kasir}, {"X-Org-ID", "someone-else"}}, 403},
    };
    for (const auto& c : cases) {
        // A new client for each case, so the text of one refusal cannot satisfy the check of the
        // next.
        StreamClient client;
        EXPECT_EQ(client.open(srv.port(), c.target, c.headers), c.status) << c.target;
        // Waits for a closing brace, because the error body may arrive after the status line; a
        // refusal must be readable JSON text and not an event stream.
        EXPECT_TRUE(
            has(client.read_until([](const std::string& t) { return has(t, "}"); }), "\"error\""))
            << c.target;
    }
}

TEST_F(KitchenStream, CarriesTheOutletsKitchenEventsFramedWithLineFeeds) {
    StreamClient stream;
    // The stream is opened before any order is sent, so each event below happens while it is
    // listening.
    ASSERT_EQ(stream.open(srv.port(), "/api/v1/kds/stream?outlet_id=" + pusat,
                          {{"Authorization", "Bearer " + kasir},
                           {"Accept", "text/event-stream"},
                           {"Origin", "quilby://localhost"}}),
              200);
    EXPECT_TRUE(has(stream.head(), "Content-Type: text/event-stream"));
    EXPECT_TRUE(has(stream.head(), "Access-Control-Allow-Origin: quilby://localhost"));

    // The other outlet's kitchen stays out of this stream.
    const auto theirs =
        srv.post("/api/v1/tables", {{"table_number", "U1"}}, owner, {{"X-Outlet-ID", utara}});
    ASSERT_EQ(theirs.status, 201);
    // Sent before this outlet's own orders. If it leaked, it would take the first place among the
    // blocks and carry the wrong outlet_id, so the checks below would fail.
    ASSERT_EQ(srv.post("/api/v1/orders/send-to-kitchen",
                       {{"table_id", theirs.body["id"]},
                        {"items", {{{"variant_id", variants[0]}, {"quantity", 1}}}}},
                       owner, {{"X-Outlet-ID", utara}})
                  .status,
              201);

    // Four actions follow, each meant to give one event: the order sent, a line added, the order
    // moved to preparing, and a guest's order on another table. Their sequence is the sequence of
    // types expected below.
    const json sent = send_order("1");
    const std::string txn = sent["id"];
    ASSERT_EQ(srv.post("/api/v1/orders/" + txn + "/add-items",
                       {{"items", {{{"variant_id", variants[1]}, {"quantity", 1}}}}}, kasir, at)
                  .status,
              200);
    const json order = kitchen_order_of(txn);
    ASSERT_EQ(kds_put("orders", order["id"], "preparing").status, 200);
    guest_order(qr_token("2"));

    // Counts finished blocks, so heartbeats arriving in between neither count nor end the wait
    // early.
    const auto text = stream.read_until([](const std::string& t) { return blocks(t).size() >= 4; });
    EXPECT_FALSE(has(text, "\r"));
    const auto got = blocks(text);
    // Exactly four: a further event from the same actions would be as wrong as a missing one, and
    // types has just four entries to index.
    ASSERT_EQ(got.size(), 4u) << text;
    const std::vector<std::string> types = {"kds.order.created", "kds.order.updated",
                                            "kds.order.updated", "kds.order.created"};
    // A block is two lines. The data line starts at newline + 1, its "data: " prefix is 6
    // characters long, so the JSON starts at newline + 7.
    for (size_t i = 0; i < got.size(); ++i) {
        const auto newline = got[i].find('\n');
        EXPECT_EQ(got[i].substr(0, newline), "event: " + types[i]) << got[i];
        ASSERT_EQ(got[i].substr(newline + 1, 6), "data: ") << got[i];
        const json data = json::parse(got[i].substr(newline + 7));
        // The type is given twice, in the event line and inside the JSON, and the two must agree.
        EXPECT_EQ(data["type"], types[i]);
        EXPECT_EQ(data["outlet_id"], pusat);
    }
    EXPECT_EQ(json::parse(got[0].substr(got[0].find("data: ") + 6))["transaction_id"], txn);
}

TEST(KitchenStreamBeat, SendsACommentAtEveryHeartbeat) {
    ServerConfig config = test_config();
    // A short beat keeps the test quick: three comments need about 300 ms, well within the 3000 ms
    // limit of the read.
    config.stream_heartbeat = std::chrono::milliseconds(100);
    TestServer srv(config);
    StreamClient stream;
    ASSERT_EQ(stream.open(srv.port(), "/api/v1/kds/stream?outlet_id=" + srv.outlet_id("KSP"),
                          {{"Authorization", "Bearer " + srv.cashier_token()}}),
              200);
    const auto text = stream.read_until(
        [](const std::string& t) {
            // Counts the pings received so far. Moving at by one after a match is enough to avoid
            // finding the same ping again.
            size_t n = 0;
            for (size_t at = 0; (at = t.find(": ping\n\n", at)) != std::string::npos; ++at) ++n;
            return n >= 3;
        },
        3000);
    // No order was sent, so once comments are dropped nothing may remain: heartbeats must not look
    // like events to a client.
    EXPECT_TRUE(blocks(text).empty()) << text;
    // The opening comment is 13 characters with its blank line, and it comes before the first
    // ping.
    EXPECT_EQ(text.substr(0, 13), ": connected\n\n");
}

TEST(KitchenStreamSignIn, TheStreamLastsAsLongAsItsSignIn) {
    ServerConfig config = test_config();
    // The beat is short so that an ended sign-in has several chances to show within the 1500 ms
    // read.
    config.stream_heartbeat = std::chrono::milliseconds(100);
    TestServer srv(config);
    // The first case is the control: with the sign-in untouched the stream must stay open, which
    // shows that the closes in the others come from the logout and from the expiry. The last one
    // moves the clock one second past an hour.
    const struct {
        const char* name;
        std::function<void(const std::string& token)> end;
        bool closes;
    } cases[] = {
        {"still signed in", [](const std::string&) {}, false},
        {"signed out",
         [&](const std::string& token) {
             ASSERT_EQ(srv.post("/api/v1/auth/logout", json::object(), token).status, 200);
         },
         true},
        {"the token expired", [&](const std::string&) { srv.advance_clock(60 * 60 + 1); }, true},
    };
    for (const auto& c : cases) {
        // Each case signs in anew, so a token that was logged out or has expired is not reused by
        // the next one.
        const std::string token = srv.cashier_token();
        StreamClient stream;
        ASSERT_EQ(stream.open(srv.port(), "/api/v1/kds/stream?outlet_id=" + srv.outlet_id("KSP"),
                              {{"Authorization", "Bearer " + token}}),
                  200)
            << c.name;
        // The sign-in ends after the stream was accepted, so the check made on opening cannot be
        // what closes it.
        c.end(token);
        // An open stream is read until two pings have come directly after each other; the time
        // limit bounds the wait when they do not.
        stream.read_until([](const std::string& t) { return has(t, ": ping\n\n: ping"); }, 1500);
        EXPECT_EQ(stream.closed(), c.closes) << c.name << ": " << stream.text();
    }
}

TEST(KitchenEventText, EachDataLineIsAFieldAndNamesCannotBreakTheBlock) {
    // The plain shape: an event line, a data line and the blank line that ends a block.
    EXPECT_EQ(event_stream_block("a", "{}"), "event: a\ndata: {}\n\n");
    // A line feed ends a field in an event stream. In the name it therefore becomes a space, and
    // in the data it starts a further data line, which the client joins again with a line feed.
    EXPECT_EQ(event_stream_block("a\nb", "x\ny"), "event: a b\ndata: x\ndata: y\n\n");
}

}  // namespace
}  // namespace quilby::server::testing
