// QR ordering: a table's link made and made anew (the old one stops working), the guest side's
// session, order and waiter call, closing a session, and the code's picture, read back with
// zbarimg.
#include "server/food_service/food_fixture.hpp"
#include "support/support.hpp"

namespace quilby::server::testing {
namespace {

using Qr = FoodService;

// Escapes byte by byte: letters, digits and `-_.~` pass through, and any other byte becomes `%`
// and two upper-case hex digits. So '?' (0x3F) gives "%3F": 0x3F >> 4 is 3, and 0x3F & 15 is 15,
// the 'F' of the table.
std::string url_encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned: with a signed char, a byte of 0x80 or more would be
    // negative, which std::isalnum does not accept, and the shift below would index before the
    // start of `hex`.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Follows one table's link from none, through a first token, to a second that replaces it. The
// session is opened while the first token still works, so the last requests can show what a
// renewal does to a session already under way.
TEST_F(Qr, GenerateMakesANewLinkAndTheOldOneStopsWorking) {
    const std::string id = table_id("2");
    const auto none = srv.get("/api/v1/tables/" + id + "/qr", kasir, at);
    ASSERT_EQ(none.status, 200) << none.raw;
    EXPECT_TRUE(none.body["qr_token"].is_null());

    const auto made = srv.post("/api/v1/tables/" + id + "/qr/generate", json::object(), kasir, at);
    ASSERT_EQ(made.status, 200) << made.raw;
    const std::string token = made.body["token"];
    EXPECT_EQ(token.size(), 32u);
    // The server's port is known only at run time, so the expected address is put together here
    // instead of being a fixed string.
    EXPECT_EQ(made.body["qr_url"].get<std::string>(),
              "http://127.0.0.1:" + std::to_string(srv.port()) + "/order/" + token);
    const auto read = srv.get("/api/v1/tables/" + id + "/qr", kasir, at);
    EXPECT_EQ(read.body["qr_token"], token);
    EXPECT_EQ(read.body["qr_url"], made.body["qr_url"]);
    EXPECT_TRUE(read.body["active_session"].is_null());
    EXPECT_EQ(table_of("2")["qr_token"], token);
    // Devices learn of the new token from the pull feed, so the newest entry for this table has to
    // carry it too.
    EXPECT_EQ(pulled("fnb_tables", id).back()["change_data"]["qr_token"], token);

    // This has to come before the renewal below: once the token is replaced, the same request
    // answers 404 and there would be no session to test.
    const auto session = srv.post("/api/v1/test/qr/sessions", {{"token", token}});
    ASSERT_EQ(session.status, 201) << session.raw;
    // The fixture's helper gives table 2 another token here, and from this point `token` is the
    // old one.
    const std::string fresh = qr_token("2");
    EXPECT_NE(fresh, token);
    EXPECT_EQ(srv.post("/api/v1/test/qr/sessions", {{"token", token}}).status, 404);
    // The session was valid when it was opened, so its order gets 410, while requests that name
    // the old token itself get 404.
    const auto late = srv.post("/api/v1/test/qr/orders",
                               {{"session_id", session.body["session_id"]},
                                {"items", {{{"variant_id", variants[0]}, {"quantity", 1}}}}});
    EXPECT_EQ(late.status, 410) << late.raw;
    EXPECT_EQ(srv.post("/api/v1/test/qr/waiter-calls", {{"token", token}}).status, 404);
}

// Places an order as a guest, then checks that the table, the kitchen order, the sale and the
// staff's view of the session agree on it.
TEST_F(Qr, AGuestOrderSeatsTheTableAndShowsItsSession) {
    const std::string token = qr_token("3");
    const json placed = guest_order(token, 2);
    const std::string txn = placed["transaction_id"];

    const json table = table_of("3");
    EXPECT_EQ(table["status"], "occupied");
    EXPECT_EQ(table["current_transaction_id"], txn);
    // The 2 passed to guest_order is the item quantity, checked further down; the three guests are
    // the helper's own figure and come back in the session as well.
    EXPECT_EQ(table["guest_count"], 3);
    const json order = kitchen_order_of(txn);
    EXPECT_EQ(order["id"], placed["kitchen_order_id"]);
    EXPECT_EQ(order["source"], "qr");
    EXPECT_EQ(order["table_number"], "3");
    EXPECT_EQ(order["items"][0]["quantity"], 2);
    const auto sale = srv.get("/api/v1/transactions/" + txn, kasir, at);
    EXPECT_EQ(sale.body["source"], "qr");
    EXPECT_EQ(sale.body["status"], "pending");

    const auto state =
        srv.get("/api/v1/tables/" + table["id"].get<std::string>() + "/qr", kasir, at);
    const json session = state.body["active_session"];
    // An ASSERT, because `session` is const: looking up a key in a null value would throw instead
    // of giving a readable failure.
    ASSERT_TRUE(session.is_object()) << state.raw;
    EXPECT_EQ(session["guest_name"], "Rina");
    EXPECT_EQ(session["guest_count"], 3);
    EXPECT_EQ(session["transaction_status"], "pending");
    EXPECT_TRUE(session["started_at"].is_string());

    // Closing the session ends it; the unpaid order stays with the table.
    ASSERT_EQ(srv.post("/api/v1/tables/" + table["id"].get<std::string>() + "/qr/close-session",
                       json::object(), kasir, at)
                  .status,
              200);
    EXPECT_TRUE(srv.get("/api/v1/tables/" + table["id"].get<std::string>() + "/qr", kasir, at)
                    .body["active_session"]
                    .is_null());
    // Closing must not detach the sale, or the unpaid order could no longer be found from its
    // table.
    EXPECT_EQ(table_of("3")["current_transaction_id"], txn);
}

// Makes two calls from one table and acknowledges the first; the list then has to hold just the
// second. The calls are expected in the order they were made, bill before cleanup.
TEST_F(Qr, WaiterCallsStayOpenUntilAcknowledged) {
    const std::string token = qr_token("1");
    for (const char* type : {"bill", "cleanup"})
        ASSERT_EQ(srv.post("/api/v1/test/qr/waiter-calls",
                           {{"token", token}, {"call_type", type}, {"message", "Tolong"}})
                      .status,
                  201);
    const auto open = srv.get("/api/v1/qr/waiter-calls?outlet_id=" + pusat, kasir, at);
    ASSERT_EQ(open.status, 200) << open.raw;
    // The size is asserted before the elements are read, since indexing a const JSON array past
    // its end is undefined behaviour.
    ASSERT_EQ(open.body["data"].size(), 2u);
    EXPECT_EQ(open.body["data"][0]["table_number"], "1");
    EXPECT_EQ(open.body["data"][0]["call_type"], "bill");
    EXPECT_EQ(open.body["data"][1]["call_type"], "cleanup");
    EXPECT_EQ(open.body["data"][0]["message"], "Tolong");

    const std::string first = open.body["data"][0]["id"];
    const std::string other = srv.register_org("Toko Lain", "owner@lain.test")["access_token"];
    // Tried while the call is still open, so the 404 comes from the foreign organisation and not
    // from a call that was already acknowledged.
    EXPECT_EQ(
        srv.post("/api/v1/qr/waiter-calls/" + first + "/acknowledge", json::object(), other).status,
        404);
    ASSERT_EQ(
        srv.post("/api/v1/qr/waiter-calls/" + first + "/acknowledge", json::object(), kasir, at)
            .status,
        200);
    const auto left = srv.get("/api/v1/qr/waiter-calls?outlet_id=" + pusat, kasir, at);
    ASSERT_EQ(left.body["data"].size(), 1u);
    EXPECT_EQ(left.body["data"][0]["call_type"], "cleanup");
    // An outlet the cashier may not use is refused with 403, unlike the 404 a foreign organisation
    // gets for a call's id.
    EXPECT_EQ(srv.get("/api/v1/qr/waiter-calls?outlet_id=" + utara, kasir).status, 403);
}

TEST_F(Qr, AnotherOrganisationCannotReadOrRenewATablesLink) {
    const std::string id = table_id("1");
    // Gives the table a link first, so the 404s below cannot be explained by there being nothing
    // to read; the token itself is not needed.
    qr_token("1");
    const std::string other = srv.register_org("Toko Lain", "owner@lain.test")["access_token"];
    EXPECT_EQ(srv.get("/api/v1/tables/" + id + "/qr", other).status, 404);
    EXPECT_EQ(srv.post("/api/v1/tables/" + id + "/qr/generate", json::object(), other).status, 404);
    EXPECT_EQ(srv.post("/api/v1/tables/" + id + "/qr/close-session", json::object(), other).status,
              404);
}

TEST_F(Qr, ThePictureHoldsTheAddressAtEverySize) {
    // The address has its own '?', '&' and '='. Sent unescaped, "&x=1" would be taken as another
    // parameter of the picture request and the code would hold a shortened address.
    const std::string url = "http://127.0.0.1:8080/order/" + std::string(32, 'a') + "?meja=A1&x=1";
    quilby::test::TempDir dir;
    for (const int size : {200, 600, 800}) {
        const auto r =
            srv.get("/api/v1/qr-png?data=" + url_encode(url) + "&size=" + std::to_string(size));
        ASSERT_EQ(r.status, 200) << size << " " << r.raw;
        // The signature's length is given as 8, so exactly the first eight bytes of the PNG are
        // compared.
        EXPECT_EQ(r.raw.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        // The header's width and height.
        const auto be32 = [&](size_t at) {
            // Each byte goes through uint8_t before it is widened; otherwise one of 0x80 or more
            // could be sign-extended and spoil the higher bits. A width of 800 is stored as 00 00
            // 03 20: 3 * 256 + 32.
            return (uint32_t(uint8_t(r.raw[at])) << 24) | (uint32_t(uint8_t(r.raw[at + 1])) << 16) |
                   (uint32_t(uint8_t(r.raw[at + 2])) << 8) | uint32_t(uint8_t(r.raw[at + 3]));
        };
        // A PNG has its 8-byte signature, then the first chunk's 4-byte length and 4-byte type, so
        // the width starts at byte 16 and the height at byte 20.
        EXPECT_EQ(be32(16), uint32_t(size));
        EXPECT_EQ(be32(20), uint32_t(size));
        const auto png = dir / ("qr-" + std::to_string(size) + ".png");
        quilby::test::write_text(png, r.raw);
        const auto out = dir / ("qr-" + std::to_string(size) + ".txt");
        // A shell is needed for the redirection into the text file; the single quotes keep a path
        // with spaces in one piece.
        ASSERT_EQ(
            quilby::test::run_tool(
                {"sh", "-c", "zbarimg --raw -q '" + png.string() + "' > '" + out.string() + "'"}),
            0)
            << size;
        // zbarimg ends its output with a newline that is not part of the code, so trailing
        // newlines are dropped before comparing.
        std::string decoded = quilby::test::read_text(out);
        while (!decoded.empty() && decoded.back() == '\n') decoded.pop_back();
        EXPECT_EQ(decoded, url) << size;
    }
}

TEST_F(Qr, ThePictureTakesOnlyItsSizesAndBoundedData) {
    // The pairs sit on the limits: 2048 characters of data pass and 2049 do not. A missing size is
    // accepted, while missing or empty data is not, and "200px" shows that a number with trailing
    // text is refused rather than cut to 200.
    const struct {
        std::string query;
        int status;
    } cases[] = {
        {"data=x&size=200", 200},
        {"data=x", 200},
        {"data=" + std::string(2048, 'a') + "&size=800", 200},
        {"data=" + std::string(2049, 'a') + "&size=800", 422},
        {"data=&size=200", 422},
        {"size=200", 422},
        {"data=x&size=300", 422},
        {"data=x&size=-200", 422},
        {"data=x&size=200px", 422},
    };
    for (const auto& c : cases) {
        const auto r = srv.get("/api/v1/qr-png?" + c.query);
        // Two of the queries run past 2000 characters, so only the first 40 go into the failure
        // message.
        EXPECT_EQ(r.status, c.status) << c.query.substr(0, 40);
        // An accepted request answers with picture bytes, so only the refusals are checked for a
        // JSON error.
        if (c.status != 200) {
            EXPECT_TRUE(r.body.contains("error")) << r.raw;
        }
    }
}

}  // namespace
}  // namespace quilby::server::testing
