// Loyalty points as a ledger: earning from sales, expiry of what is left of each gain, the
// oldest points used first, the PIN that granting and redeeming by hand need, and tiers.
#include "server/customers/customers_fixture.hpp"

namespace quilby::server::testing {
namespace {

using Loyalty = CustomersFixture;

// The comparison is a bool, which adds 1 for a match and 0 otherwise.
int count_of(const json& entries, const std::string& type) {
    int n = 0;
    for (const auto& e : entries) n += e["type"] == type;
    return n;
}

TEST_F(Loyalty, ASaleEarnsOnceWithItsAmountAndPointsInTheDescription) {
    const std::string c = new_customer({{"name", "Dewi"}});
    const std::string s = sale(c, 150000);
    // The first call books the sale, 150000 / 10000 = 15 points. The second must recognise the
    // sale as already booked, or the history would hold two entries and the balance would be 30.
    ASSERT_EQ(expire().status, 200);
    ASSERT_EQ(expire().status, 200);
    const json h = history(c);
    ASSERT_EQ(h.size(), 1u) << h.dump();
    EXPECT_EQ(h[0]["type"], "earn");
    EXPECT_EQ(h[0]["points"], 15);
    EXPECT_EQ(h[0]["description"], "Belanja 150.000 → 15 poin");
    EXPECT_EQ(h[0]["transaction_id"], s);
    EXPECT_TRUE(h[0]["expires_at"].is_string());
    EXPECT_EQ(balance(c), 15);
    EXPECT_EQ(customer_row(c)["total_points"], 15);
    // A sale below one point's worth writes nothing.
    sale(c, 9999);
    EXPECT_EQ(history(c).size(), 1u);
}

TEST_F(Loyalty, RedemptionsUseTheOldestPointsAndExpiryTakesWhatIsLeftOnce) {
    const std::string c = new_customer({{"name", "Eko"}});
    sale(c, 100000);
    ASSERT_EQ(expire().status, 200);  // 10 points, due in 365 days
    // Moves only the clock; the sale below still gets a fixed date in March 2026. The due date
    // therefore has to run from the day the points are booked, or the two gains would fall due a
    // day apart.
    advance_days(100);
    sale(c, 100000);
    ASSERT_EQ(expire().status, 200);  // 10 more, due 100 days later
    // Takes the 10 points of the first gain and 5 of the second, which leaves 5 that fall due on
    // day 465.
    const auto used =
        srv.post("/api/v1/loyalty/redeem",
                 {{"customer_id", c}, {"points", 15}, {"approver_pin", MANAGER_PIN}}, cashier, at);
    ASSERT_EQ(used.status, 200) << used.raw;
    EXPECT_EQ(used.body["current_balance"], 5);

    // The first gain was used up, so its day passes without an expiry.
    advance_days(266);
    // This is day 366, one day after the first gain was due. Had the redemption used the newer
    // points first, 5 points would expire here.
    ASSERT_EQ(expire().status, 200);
    EXPECT_EQ(count_of(history(c), "expiry"), 0);
    EXPECT_EQ(balance(c), 5);

    advance_days(100);
    // On day 466 the remaining 5 points are past due. The second call must not take them again, so
    // one expiry entry is expected and the balance stops at 0.
    ASSERT_EQ(expire().status, 200);
    ASSERT_EQ(expire().status, 200);
    const json h = history(c);
    ASSERT_EQ(count_of(h, "expiry"), 1) << h.dump();
    // The history comes newest first, which puts the expiry at index 0.
    EXPECT_EQ(h[0]["type"], "expiry");
    EXPECT_EQ(h[0]["points"], -5);
    EXPECT_EQ(balance(c), 0);
    EXPECT_EQ(customer_row(c)["total_points"], 0);
}

TEST_F(Loyalty, PointsByHandNeedAnOwnerOrManagerPinWithTheRequest) {
    const std::string c = new_customer({{"name", "Fajar"}});
    // The pin is a json value so that null can stand for a request without the key; the loop then
    // leaves approver_pin out of the body.
    struct Case {
        json pin;
        int status;
    };
    // A missing pin, the cashier's own and an unknown one are refused. Three pins are accepted at
    // 10 points each, which gives the balance of 30 that the cases below start from.
    for (const auto& k : {Case{nullptr, 403}, Case{CASHIER_PIN, 403}, Case{"000000", 403},
                          Case{MANAGER_PIN, 201}, Case{OWNER_PIN, 201}, Case{SECURITY_PIN, 201}}) {
        json body = {{"customer_id", c}, {"points", 10}, {"type", "bonus"}};
        if (!k.pin.is_null()) body["approver_pin"] = k.pin;
        const auto r = srv.post("/api/v1/loyalty/earn", body, cashier, at);
        EXPECT_EQ(r.status, k.status) << body.dump() << " " << r.raw;
    }
    EXPECT_EQ(balance(c), 30);
    // A redemption without a sale is the same.
    EXPECT_EQ(
        srv.post("/api/v1/loyalty/redeem", {{"customer_id", c}, {"points", 5}}, cashier, at).status,
        403);
    EXPECT_EQ(
        srv.post("/api/v1/loyalty/redeem",
                 {{"customer_id", c}, {"points", 5}, {"approver_pin", CASHIER_PIN}}, cashier, at)
            .status,
        403);

    struct Entry {
        const char* type;
        int points, status, balance;
    };
    // The entries run in order on one balance. A referral can't be negative, a bonus can't be 0
    // and hadiah is no known type. An adjustment may be negative, but -31 would take 30 points
    // below zero; -20 leaves 10, and +20 restores 30 for the redemptions that follow.
    for (const auto& e : {Entry{"referral", -1, 422, 30}, Entry{"bonus", 0, 422, 30},
                          Entry{"hadiah", 5, 422, 30}, Entry{"adjustment", -31, 422, 30},
                          Entry{"adjustment", -20, 201, 10}, Entry{"adjustment", 20, 201, 30}}) {
        const auto r = srv.post("/api/v1/loyalty/earn",
                                {{"customer_id", c},
                                 {"points", e.points},
                                 {"type", e.type},
                                 {"approver_pin", MANAGER_PIN}},
                                cashier, at);
        EXPECT_EQ(r.status, e.status) << e.type << " " << e.points << " " << r.raw;
        EXPECT_EQ(balance(c), e.balance);
    }
    // Order matters: redeeming exactly 30 is allowed and empties the balance, so even 1 more point
    // is refused.
    for (const auto& [points, status] : {std::pair{30, 200}, std::pair{1, 422}}) {
        const auto r = srv.post(
            "/api/v1/loyalty/redeem",
            {{"customer_id", c}, {"points", points}, {"approver_pin", MANAGER_PIN}}, cashier, at);
        EXPECT_EQ(r.status, status) << points << " " << r.raw;
        if (status == 422) {
            EXPECT_EQ(r.body["error"], "Poin tidak cukup");
        }
    }
}

TEST_F(Loyalty, ACheckoutRedemptionNamesACompletedSaleOfTheCustomerOnce) {
    const std::string c = new_customer({{"name", "Gita"}});
    const std::string other = new_customer({{"name", "Hadi"}});
    const std::string paid = sale(c, 300000);  // 30 points
    const std::string voided = sale(c, 100000, "voided");
    const std::string theirs = sale(other, 100000);
    // No approver_pin is sent: for a redemption at checkout the named sale takes its place.
    const auto redeem = [&](const std::string& txn) {
        return srv.post("/api/v1/loyalty/redeem",
                        {{"customer_id", c}, {"points", 5}, {"transaction_id", txn}}, cashier, at);
    };
    // The customer has 30 points from the paid sale, so these refusals come from the sale named
    // and not from a short balance. None of them may take points, or the balance after the first
    // success would be below 25.
    EXPECT_EQ(redeem(voided).status, 422);
    EXPECT_EQ(redeem(theirs).status, 422);
    EXPECT_EQ(redeem("no-such-sale").status, 422);
    // expire() was not called in this test, so the redemption itself has to book the 30 points of
    // the sale before it takes 5.
    const auto first = redeem(paid);
    ASSERT_EQ(first.status, 200) << first.raw;
    EXPECT_EQ(first.body["current_balance"], 25);
    // The 25 points left would cover another 5; the conflict is that this sale has already been
    // used for a redemption.
    EXPECT_EQ(redeem(paid).status, 409);
    EXPECT_EQ(balance(c), 25);
}

TEST_F(Loyalty, TheTierFollowsLifetimePointsAndNeverFallsWithRedemptions) {
    const std::string c = new_customer({{"name", "Indah"}});
    sale(c, 1200000);  // 120 points: silver from 100
    ASSERT_EQ(expire().status, 200);
    EXPECT_EQ(customer_row(c)["tier"], "silver");
    // The balance drops to 20, below the silver threshold, but the lifetime total stays at 120 and
    // that is what the tier is judged by.
    ASSERT_EQ(
        srv.post("/api/v1/loyalty/redeem",
                 {{"customer_id", c}, {"points", 100}, {"approver_pin", MANAGER_PIN}}, cashier, at)
            .status,
        200);
    EXPECT_EQ(customer_row(c)["tier"], "silver");

    // A tier set by hand stands until the points change again.
    ASSERT_EQ(
        srv.put("/api/v1/customers/" + c, {{"name", "Indah"}, {"tier", "platinum"}}, owner).status,
        200);
    // Nothing new is booked by this call, so the tier is not worked out again and platinum stays.
    ASSERT_EQ(expire().status, 200);
    EXPECT_EQ(customer_row(c)["tier"], "platinum");
    // One more point brings the lifetime total to 121, and booking it recalculates the tier, which
    // replaces the one set by hand.
    sale(c, 10000);
    ASSERT_EQ(expire().status, 200);
    EXPECT_EQ(customer_row(c)["tier"], "silver");

    // New thresholds move the customer at once, and devices hear of it.
    const size_t fed = pulled("customers", c).size();
    // With gold lowered to 120, the 121 lifetime points qualify without a new sale. The feed was
    // counted just before, so fed + 1 means exactly one change for this customer.
    ASSERT_EQ(srv.put("/api/v1/loyalty/config", {{"tier_gold_points", 120}}, owner).status, 200);
    EXPECT_EQ(customer_row(c)["tier"], "gold");
    EXPECT_EQ(pulled("customers", c).size(), fed + 1);
    const auto profile = srv.get("/api/v1/customers/" + c + "/profile", cashier).body["loyalty"];
    EXPECT_EQ(profile["total_earned"], 121);
    EXPECT_EQ(profile["total_redeemed"], 100);
    EXPECT_EQ(profile["next_tier"], "platinum");
    // Platinum starts at 2000, so 1879 points are missing. Redeemed points don't lengthen the way,
    // since the sum starts from total_earned.
    EXPECT_EQ(profile["points_to_next_tier"], 2000 - 121);
}

}  // namespace
}  // namespace quilby::server::testing
