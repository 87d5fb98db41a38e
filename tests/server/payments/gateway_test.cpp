// The simulated payment gateway over real HTTP: each way a charge ends, a retried attempt,
// and that a digital payment is recorded only for a settled charge.
#include "server/sale_fixture.hpp"

namespace quilby::server::testing {
namespace {

// Adds three HTTP helpers to the sale fixture. Charges and status reads go out as the cashier at
// the main outlet, while the gateway control goes out with no token at all.
class Gateway : public SaleFixture {
  protected:
    Answer charge(const std::string& txn, const std::string& method, const json& amount,
                  const json& extra = json::object()) {
        // `extra` is merged last with update, so a test can add a key such as customer_phone or
        // replace one of the four set here.
        json body = {{"outlet_id", pusat},
                     {"pos_transaction_id", txn},
                     {"payment_method", method},
                     {"amount", amount}};
        body.update(extra);
        return srv.post("/api/v1/xendit-pos/payments", body, cashier, at);
    }
    std::string status_of(const std::string& id) {
        // An answer object without a status yields an empty text, so a failed lookup shows up as a
        // plain mismatch in the caller's EXPECT_EQ.
        return srv.get("/api/v1/xendit-pos/payments/" + id + "/status", cashier, at)
            .body.value("status", "");
    }
    Answer control(const std::string& id, const std::string& status) {
        return srv.post("/api/v1/test/gateway/" + id + "/status", {{"status", status}});
    }
};

TEST_F(Gateway, EachMethodIssuesItsCodeAndEachStatusPathEnds) {
    struct Case {
        std::string method, end;
    };
    // Methods and ends are paired, not crossed: three charges cover three shapes of code and three
    // final states.
    const std::vector<Case> cases = {
        {"QRIS", "PAID"}, {"EWALLET_DANA", "EXPIRED"}, {"VA_BCA", "FAILED"}};
    for (const auto& c : cases) {
        // Each case opens its own sale, because a second method on the same sale would withdraw
        // the earlier code and so end it before its turn.
        const json txn = open_sale(cashier);
        const auto a = charge(txn["id"], c.method, txn["total"]);
        ASSERT_EQ(a.status, 201) << a.raw;
        EXPECT_EQ(a.body["status"], "PENDING");
        if (c.method == "QRIS") {
            EXPECT_TRUE(a.body["qr_string"].get<std::string>().starts_with("000201"));
        } else if (c.method == "VA_BCA") {
            EXPECT_EQ(a.body["bank_name"], "BCA");
            EXPECT_GE(a.body["account_number"].get<std::string>().size(), 10u);
        } else {
            EXPECT_NE(a.body["checkout_url"].get<std::string>().find("dana"), std::string::npos);
        }
        const std::string id = a.body["id"];
        EXPECT_EQ(status_of(id), "PENDING");
        EXPECT_EQ(control(id, c.end).status, 200);
        EXPECT_EQ(status_of(id), c.end);
        // PAID is tried after every end, PAID included, so even repeating the same final status is
        // a conflict.
        EXPECT_EQ(control(id, "PAID").status, 409) << "an ended charge stays ended";
    }
    // The gateway's own list, for the owner, with its capitalised keys.
    const auto list = srv.get("/api/v1/xendit-pos/payments", owner);
    ASSERT_EQ(list.status, 200) << list.raw;
    // The server belongs to this test alone, so the list holds exactly the three charges of the
    // loop. The assert also guards the index on the next line.
    ASSERT_EQ(list.body["payments"].size(), 3u);
    EXPECT_TRUE(list.body["payments"][0].contains("AmountNetToWarung"));
    // The cashier could read single charges above, but the whole list is refused to that role.
    EXPECT_EQ(srv.get("/api/v1/xendit-pos/payments", cashier).status, 403);
}

TEST_F(Gateway, AnUnpaidCodeExpiresWithTheClock) {
    const json txn = open_sale(cashier);
    const auto a = charge(txn["id"], "QRIS", txn["total"]);
    // Moves the server's clock by 960 seconds without touching the gateway control, so the expiry
    // can come only from the passing of time.
    srv.advance_clock(16 * 60);
    EXPECT_EQ(status_of(a.body["id"]), "EXPIRED");
}

TEST_F(Gateway, ARetriedAttemptReusesItsSaleAndItsLiveCharge) {
    const json txn = open_sale(cashier);
    const auto first = charge(txn["id"], "QRIS", txn["total"]);
    const auto again = charge(txn["id"], "QRIS", txn["total"]);
    // 200 instead of 201 tells a reused charge from a new one; the same id and the same QR text
    // confirm that no second code was issued.
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body["id"], first.body["id"]);
    EXPECT_EQ(again.body["qr_string"], first.body["qr_string"]);
    // Another method for the same sale withdraws the first code.
    const auto other = charge(txn["id"], "EWALLET_GOPAY", txn["total"]);
    EXPECT_EQ(other.status, 201);
    EXPECT_EQ(status_of(first.body["id"]), "EXPIRED");
    // After an expiry the same sale is charged again.
    control(other.body["id"], "EXPIRED");
    // By now the first charge was withdrawn by the change of method and the second was expired
    // through the control. No live charge is left to reuse, so QRIS gets a 201 and a new id.
    const auto retry = charge(txn["id"], "QRIS", txn["total"]);
    EXPECT_EQ(retry.status, 201);
    EXPECT_NE(retry.body["id"], first.body["id"]);
}

TEST_F(Gateway, ChargesThatCannotBeMadeAreRefused) {
    // All cases share one sale, and the refusals must leave it chargeable: the valid OVO charge
    // near the end still has to get its 201.
    const json txn = open_sale(cashier);
    const std::string id = txn["id"];
    const int64_t total = txn["total"];
    EXPECT_EQ(charge(id, "BITCOIN", total).status, 422);
    EXPECT_EQ(charge(id, "QRIS", 0).status, 422);
    // The amount has to match the sale: a sale of 50000 charged with 50001 is refused, even though
    // the method is fine.
    EXPECT_EQ(charge(id, "QRIS", total + 1).status, 422);
    // The two phone numbers sit on either side of the length limit: 8 digits after the plus sign
    // are refused, 9 are accepted.
    EXPECT_EQ(charge(id, "EWALLET_OVO", total, {{"customer_phone", "+62812345"}}).status, 422);
    EXPECT_EQ(charge(id, "EWALLET_OVO", total, {{"customer_phone", "+628123456"}}).status, 201);
    EXPECT_EQ(charge("no-such-sale", "QRIS", total).status, 404);
}

TEST_F(Gateway, ADigitalPaymentNeedsTheSettledChargeOfThatSaleAndAmount) {
    const json txn = open_sale(cashier);
    const std::string id = txn["id"];
    const auto a = charge(id, "QRIS", txn["total"]);
    const std::string order = a.body["id"];
    // reference_id carries the charge's id, which is how the payment is tied to the gateway. The
    // same body is sent three times, so the differing answers come from the server's state.
    const json pay = {{"transaction_id", id},
                      {"method", "qris"},
                      {"amount", txn["total"]},
                      {"reference_id", order}};
    EXPECT_EQ(srv.post("/api/v1/payments", pay, cashier, at).status, 409) << "still pending";
    // The key is erased from a copy, since `pay` is needed whole for the later attempts.
    json no_ref = pay;
    no_ref.erase("reference_id");
    EXPECT_EQ(srv.post("/api/v1/payments", no_ref, cashier, at).status, 422);
    control(order, "PAID");
    ASSERT_EQ(
        srv.post("/api/v1/transactions/" + id + "/complete", json::object(), cashier, at).status,
        200);
    const auto first = srv.post("/api/v1/payments", pay, cashier, at);
    EXPECT_EQ(first.status, 201) << first.raw;
    // Sending the same payment again answers 200 with the first payment's id. The read below then
    // finds a single payment on the sale, so a client may repeat the call after a lost answer.
    const auto repeat = srv.post("/api/v1/payments", pay, cashier, at);
    EXPECT_EQ(repeat.status, 200);
    EXPECT_EQ(repeat.body["id"], first.body["id"]);
    const auto read = srv.get("/api/v1/transactions/" + id, cashier, at);
    EXPECT_EQ(read.body["status"], "completed");
    EXPECT_EQ(read.body["payments"].size(), 1u);
}

}  // namespace
}  // namespace quilby::server::testing
