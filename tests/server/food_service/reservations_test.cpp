// Reservations over real HTTP: the day list and its filters, the day's figures, the form's
// checks, each status step with the table it moves (and the ones it leaves alone), and the
// WhatsApp reminder under the organisation's sender.
#include "server/food_service/food_fixture.hpp"

namespace quilby::server::testing {
namespace {

// book() and day() both use this date, so a plain booking shows up in the day list. The reminder
// test also expects it spelled out in the message, so a change here has to be made there too.
constexpr const char* DAY = "2030-05-17";

// Adds shortcuts that send requests as the cashier at one outlet, and test endpoints that switch
// the WhatsApp sender and read what it sent. The tests build their bookings with book() and move
// them with act().
class Reservations : public FoodService {
  protected:
    // Makes a valid booking for four at 19:00; keys in `extra` replace these defaults or add to
    // them, so a test names just what matters to it.
    json book(json extra = json::object()) {
        json body = {{"customer_name", "Hendra Gunawan"},
                     {"customer_phone", "081277770001"},
                     {"party_size", 4},
                     {"reservation_date", DAY},
                     {"reservation_time", "19:00"}};
        body.update(extra);
        const auto r = srv.post("/api/v1/reservations", body, kasir, at);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that has to return one.
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body;
    }
    Answer act(const std::string& id, const std::string& action, const json& body = {}) {
        // The default `{}` makes a null JSON value, not an empty object, so it is turned into `{}`
        // before sending.
        return srv.post("/api/v1/reservations/" + id + "/" + action,
                        body.is_null() ? json::object() : body, kasir, at);
    }
    // `query` is appended after the date, so a filter has to start with '&'.
    json day(const std::string& query = "") {
        const auto r =
            srv.get(std::string("/api/v1/reservations?outlet_id=") + pusat + "&date=" + DAY + query,
                    kasir, at);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body["data"];
    }
    std::string org_id() {
        return srv.get("/api/v1/users/me", owner).body["org_id"].get<std::string>();
    }
    json outbox() {
        return srv.get("/api/v1/test/whatsapp/outbox?org_id=" + org_id()).body["data"];
    }
    // A failing ASSERT leaves only this helper; the calling test carries on.
    void sender(bool active) {
        ASSERT_EQ(
            srv.post("/api/v1/test/whatsapp/sender", {{"org_id", org_id()}, {"active", active}})
                .status,
            200);
    }
};

// Five bookings set up the figures: on DAY one stays pending (4 guests), one is confirmed (2), one
// cancelled (6) and one a no-show (3); the fifth is on the next day and must appear nowhere.
TEST_F(Reservations, TheDayListFiltersByStatusListAndSearchAndCountsSeats) {
    const json a = book({{"customer_name", "Ayu Kartika"}, {"reservation_time", "18:30"}});
    const json b = book({{"customer_phone", "081299990002"}, {"party_size", 2}});
    const json c = book({{"customer_name", "Yoga"}, {"party_size", 6}});
    const json d = book({{"customer_name", "Wati"}, {"party_size", 3}});
    book({{"reservation_date", "2030-05-18"}});
    ASSERT_EQ(act(b["id"], "confirm").status, 200);
    ASSERT_EQ(act(c["id"], "cancel").status, 200);
    ASSERT_EQ(act(d["id"], "no-show").status, 200);

    // Keeps the order of the answer, so the comparisons below check the sorting as well as the
    // filter.
    const auto names = [&](const std::string& query) {
        std::vector<std::string> out;
        for (const auto& r : day(query)) out.push_back(r["customer_name"]);
        return out;
    };
    EXPECT_EQ(names("").size(), 4u);
    EXPECT_EQ(names("").front(), "Ayu Kartika");  // by time
    EXPECT_EQ(names("&status=pending,confirmed"),
              (std::vector<std::string>{"Ayu Kartika", "Hendra Gunawan"}));
    EXPECT_EQ(names("&status=cancelled"), (std::vector<std::string>{"Yoga"}));
    EXPECT_EQ(names("&search=kartika"), (std::vector<std::string>{"Ayu Kartika"}));
    // The search looks at the phone too: 081299990002 contains 99990002, and that booking kept the
    // default name.
    EXPECT_EQ(names("&search=99990002"), (std::vector<std::string>{"Hendra Gunawan"}));
    // A status list is split into values, never spliced into the statement.
    EXPECT_TRUE(names("&status=pending')%20OR%20('1'='1").empty());

    const json first = day("").front();
    EXPECT_EQ(first["reservation_time"], "18:30:00");
    // No duration was given, so the default of 90 minutes applies: 18:30 + 1:30 = 20:00. The 30
    // blocking minutes are reported apart and do not move the end.
    EXPECT_EQ(first["end_time"], "20:00:00");
    EXPECT_EQ(first["blocking_minutes"], 30);
    EXPECT_EQ(first["reminder_sent"], false);

    const auto sum = srv.get(
        std::string("/api/v1/reservations/summary?outlet_id=") + pusat + "&date=" + DAY, kasir, at);
    ASSERT_EQ(sum.status, 200) << sum.raw;
    // Cancelled and absent bookings still count in the total, though they add nothing to the
    // guests.
    EXPECT_EQ(sum.body["total"], 4);
    EXPECT_EQ(sum.body["guests"], 4 + 2);  // the cancelled six and the absent three take no seat
    EXPECT_EQ(sum.body["pending"], 1);
    EXPECT_EQ(sum.body["confirmed"], 1);
    EXPECT_EQ(sum.body["cancelled"], 1);
    EXPECT_EQ(sum.body["no_show"], 1);
    EXPECT_EQ(sum.body["seated"], 0);
}

// Covers what the server fills in or corrects on a new booking, what an edit clears, and one
// refusal for each wrong field.
TEST_F(Reservations, CreateAndEditCheckTheFormAndKeepTheTablesNumber) {
    const std::string t2 = table_id("2");
    const json r = book({{"table_id", t2}, {"table_number", "99"}, {"source", "whatsapp"}});
    EXPECT_EQ(r["status"], "pending");
    // The number sent was "99", but the one belonging to the chosen table wins.
    EXPECT_EQ(r["table_number"], "2");
    EXPECT_EQ(r["source"], "whatsapp");
    EXPECT_EQ(r["duration_minutes"], 90);

    // An edit replaces what the form holds: what it leaves out is emptied.
    const auto edited = srv.put("/api/v1/reservations/" + r["id"].get<std::string>(),
                                {{"customer_name", "Hendra G."},
                                 {"party_size", 5},
                                 {"reservation_date", DAY},
                                 {"reservation_time", "23:30"},
                                 {"duration_minutes", 60},
                                 {"blocking_minutes", 0}},
                                kasir, at);
    ASSERT_EQ(edited.status, 200) << edited.raw;
    EXPECT_EQ(edited.body["customer_phone"], nullptr);
    EXPECT_EQ(edited.body["table_id"], nullptr);
    // The end wraps past midnight: 23:30 plus 60 minutes is 00:30.
    EXPECT_EQ(edited.body["end_time"], "00:30:00");
    // An explicit 0 has to be kept and not mistaken for a missing value, which would bring back
    // the default of 30.
    EXPECT_EQ(edited.body["blocking_minutes"], 0);
    // The status is not part of the form, so leaving it out does not empty it.
    EXPECT_EQ(edited.body["status"], "pending");

    // The owner makes this table at the other outlet. Its id is real, so the last case below is
    // refused because of the outlet, not because the table is unknown.
    const auto elsewhere = srv.post(
        "/api/v1/tables", {{"table_number", "U1"}, {"location", "indoor"}, {"capacity", 2}}, owner,
        {{"X-Outlet-ID", utara}});
    ASSERT_EQ(elsewhere.status, 201) << elsewhere.raw;
    // Each patch spoils one field. 30 February is well formed but no real day, and a name of
    // nothing but spaces counts as empty.
    const struct {
        json patch;
    } wrong[] = {
        {{{"customer_name", "   "}}},           {{{"party_size", 0}}},
        {{{"reservation_date", "2030-02-30"}}}, {{{"reservation_time", "25:00"}}},
        {{{"reservation_time", "7pm"}}},        {{{"source", "instagram"}}},
        {{{"blocking_minutes", -5}}},           {{{"table_id", "no-such-table"}}},
        {{{"table_id", elsewhere.body["id"]}}},
    };
    for (const auto& w : wrong) {
        // A fresh body for each round, so one case's bad value does not carry over into the next.
        json body = {
            {"customer_name", "X"}, {"reservation_date", DAY}, {"reservation_time", "12:00"}};
        body.update(w.patch);
        EXPECT_EQ(srv.post("/api/v1/reservations", body, kasir, at).status, 422) << w.patch;
    }
}

// Walks one booking from pending through confirmed and seated to completed, trying steps out of
// turn along the way; each of those has to answer 409.
TEST_F(Reservations, SeatingOccupiesTheTableAndCompletingSendsItToCleaning) {
    const std::string t = table_id("3");
    const json r = book({{"table_id", t}});
    ASSERT_EQ(act(r["id"], "confirm").status, 200);
    EXPECT_EQ(act(r["id"], "confirm").status, 409);
    EXPECT_EQ(act(r["id"], "complete").status, 409);  // not seated yet
    EXPECT_EQ(table_of("3")["status"], "available");  // holding a table changes no status

    const auto seated =
        act(r["id"], "seat", {{"table_id", t}, {"table_number", r["table_number"]}});
    ASSERT_EQ(seated.status, 200) << seated.raw;
    EXPECT_EQ(seated.body["status"], "seated");
    const json table = table_of("3");
    EXPECT_EQ(table["status"], "occupied");
    // The guest count is the booking's party size.
    EXPECT_EQ(table["guest_count"], 4);
    EXPECT_FALSE(pulled("fnb_tables", t).empty());
    EXPECT_EQ(act(r["id"], "seat").status, 409);

    // Another reservation cannot sit at the occupied table.
    const json other = book({{"table_id", t}});
    // Booking the occupied table was accepted; the clash shows only on seating. No table is named
    // here, so the one from the booking is used.
    EXPECT_EQ(act(other["id"], "seat").status, 409);
    // The refused booking has to stay pending, so it can still be seated later.
    EXPECT_EQ(day("&status=pending").size(), 1u);

    ASSERT_EQ(act(r["id"], "complete").status, 200);
    EXPECT_EQ(table_of("3")["status"], "cleaning");
    // Completed is a final state: no step leads out of it.
    for (const auto* a : {"confirm", "seat", "complete", "cancel", "no-show"})
        EXPECT_EQ(act(r["id"], a).status, 409) << a;
}

TEST_F(Reservations, WithoutATableOnlyTheStatusMoves) {
    // The whole table list is kept for comparison, so a change to any table would show, not just
    // to one picked out here.
    const auto before = tables();
    const json r = book();
    // Empty strings count as no table chosen; they must not be looked up as an id.
    ASSERT_EQ(act(r["id"], "seat", {{"table_id", ""}, {"table_number", ""}}).status, 200);
    ASSERT_EQ(act(r["id"], "complete").status, 200);
    EXPECT_EQ(tables(), before);
}

// Checks the stored cancel reason and its fallback, then a no-show after seating in two
// situations: a table without a sale is freed, a table with one is not.
TEST_F(Reservations, CancelKeepsItsReasonAndNoShowFreesTheTableItHeld) {
    const json a = book();
    const auto cancelled = act(a["id"], "cancel", {{"reason", "Tamu sakit"}});
    ASSERT_EQ(cancelled.status, 200) << cancelled.raw;
    EXPECT_EQ(cancelled.body["cancel_reason"], "Tamu sakit");
    const json b = book();
    // An empty reason is replaced by a default text.
    EXPECT_EQ(act(b["id"], "cancel", {{"reason", ""}}).body["cancel_reason"], "Dibatalkan");

    const std::string t = table_id("1");
    const json c = book({{"table_id", t}});
    // Seated first, so the table really is occupied and the no-show has something to free.
    ASSERT_EQ(act(c["id"], "seat").status, 200);
    ASSERT_EQ(table_of("1")["status"], "occupied");
    ASSERT_EQ(act(c["id"], "no-show").status, 200);
    EXPECT_EQ(table_of("1")["status"], "available");

    // A table where a sale runs stays with its guests.
    const json d = book({{"table_id", t}});
    ASSERT_EQ(act(d["id"], "seat").status, 200);
    // The order goes to the table the booking already occupies; from then on the table belongs to
    // a sale as well, and the no-show has to leave it alone.
    const json order = send_order("1");
    ASSERT_FALSE(order.is_null());
    ASSERT_EQ(act(d["id"], "no-show").status, 200);
    EXPECT_EQ(table_of("1")["status"], "occupied");
    EXPECT_EQ(table_of("1")["current_transaction_id"], order["id"]);
}

// Tries the reminder with the sender off, on, and on again, then for a booking without a phone;
// the outbox shows what really went out.
TEST_F(Reservations, AReminderGoesOutOnceAndOnlyThroughAnActiveSender) {
    const json r = book();
    sender(false);
    // This refusal must not mark the booking as reminded, or the attempt after switching the
    // sender on would be turned down as a repeat.
    const auto off = act(r["id"], "reminder");
    EXPECT_EQ(off.status, 422);
    EXPECT_FALSE(off.body["error"].get<std::string>().empty());
    EXPECT_TRUE(outbox().empty());

    sender(true);
    const auto sent = act(r["id"], "reminder");
    ASSERT_EQ(sent.status, 200) << sent.raw;
    EXPECT_EQ(sent.body["reminder_sent"], true);
    const json box = outbox();
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0]["kind"], "reservation_reminder");
    EXPECT_EQ(box[0]["phone"], "081277770001");
    // The message spells the date in Indonesian and drops the seconds: 2030-05-17 at 19:00:00
    // becomes "17 Mei 2030 pukul 19:00".
    EXPECT_NE(box[0]["message"].get<std::string>().find("17 Mei 2030 pukul 19:00"),
              std::string::npos)
        << box[0]["message"];

    const auto again = act(r["id"], "reminder");
    EXPECT_EQ(again.status, 422);
    EXPECT_EQ(again.body["error"], "Reminder sudah dikirim");
    const json silent = book({{"customer_phone", ""}});
    // The same booking is refused twice for different reasons: 422 while it lacks a phone, then
    // 409 once it is cancelled, so the status counts before the missing number.
    EXPECT_EQ(act(silent["id"], "reminder").status, 422);
    ASSERT_EQ(act(silent["id"], "cancel").status, 200);
    EXPECT_EQ(act(silent["id"], "reminder").status, 409);
    // None of the refusals after the first message may have added another.
    EXPECT_EQ(outbox().size(), 1u);
}

// The switch used for reminders also governs receipts: off gives 422 and an empty outbox, on gives
// 201 and one message.
TEST_F(Reservations, TheReceiptPathReadsTheSameSender) {
    const auto customers = srv.get("/api/v1/customers?search=Andi", kasir, at);
    ASSERT_EQ(customers.status, 200) << customers.raw;
    const std::string customer = customers.body["data"][0]["id"];
    const json order = send_order("2");
    sender(false);
    const auto refused =
        srv.post("/api/v1/whatsapp/send/receipt",
                 {{"transaction_id", order["id"]}, {"customer_id", customer}}, kasir, at);
    EXPECT_EQ(refused.status, 422) << refused.raw;
    EXPECT_TRUE(outbox().empty());
    sender(true);
    EXPECT_EQ(srv.post("/api/v1/whatsapp/send/receipt",
                       {{"transaction_id", order["id"]}, {"customer_id", customer}}, kasir, at)
                  .status,
              201);
    EXPECT_EQ(outbox().size(), 1u);
}

// The two limits answer differently: a booking of another organisation is not found (404), while
// another outlet of the cashier's own organisation is forbidden (403).
TEST_F(Reservations, OtherOutletsAndOrganisationsAreOutOfReach) {
    const json r = book();
    const std::string other = srv.register_org("Toko Lain", "owner@lain.test")["access_token"];
    EXPECT_EQ(srv.post("/api/v1/reservations/" + r["id"].get<std::string>() + "/confirm",
                       json::object(), other)
                  .status,
              404);
    EXPECT_EQ(srv.get(std::string("/api/v1/reservations?outlet_id=") + utara, kasir).status, 403);
    // The outlet is named in the body and `at` is not passed, so this checks that the body cannot
    // get round the outlet limit.
    json body = {{"customer_name", "X"},
                 {"reservation_date", DAY},
                 {"reservation_time", "12:00"},
                 {"outlet_id", utara}};
    EXPECT_EQ(srv.post("/api/v1/reservations", body, kasir).status, 403);
}

}  // namespace
}  // namespace quilby::server::testing
