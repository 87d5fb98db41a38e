// The gateway beyond a charge: the organisation's account and its verification, charges only
// once it is live, the fee of each method, reconciliation by Jakarta day, and refunds.
#include "core/time_text.hpp"
#include "server/sale_fixture.hpp"

namespace quilby::server::testing {
namespace {

// Tests the payment gateway from account to refund, on top of the sale fixture's tokens, outlet
// and sales. An account is registered through the API and moved through its states by a test
// control; charges are refused until it is LIVE. paid_charge() opens a sale, charges it and marks
// it paid, which gives the fee, list and refund tests their data, while listed() reads back the
// stored row. Reconciliation instead inserts rows straight into gateway_payments, so that it can
// choose their times and states.
class GatewayAccount : public SaleFixture {
  protected:
    // Sets the account's state through the test control, sent without a token. It works only on an
    // account that has been registered: before that it answers 404.
    Answer move(const std::string& org_id, const std::string& status) {
        return srv.post("/api/v1/test/gateway/accounts/" + org_id + "/status",
                        {{"status", status}});
    }
    // Returns the answer unchecked, since refusals are tested as often as successes. The token and
    // headers are parameters so that a newly registered organisation can charge from its own
    // outlet.
    Answer charge(const std::string& token, const std::string& txn, const std::string& method,
                  int64_t amount, const Headers& headers) {
        return srv.post("/api/v1/xendit-pos/payments",
                        {{"pos_transaction_id", txn},
                         {"payment_method", method},
                         {"amount", amount},
                         {"customer_phone", "+6281234567890"}},
                        token, headers);
    }
    // A charge paid through the test control.
    json paid_charge(const std::string& method, int64_t amount) {
        // Each charge gets a sale of its own, so repeated calls within one test do not share a
        // transaction.
        const json txn = open_sale(cashier, 20);
        const auto c = charge(cashier, txn["id"], method, amount, at);
        EXPECT_EQ(c.status, 201) << c.raw;
        const std::string id = c.body.value("id", "");
        EXPECT_EQ(srv.post("/api/v1/test/gateway/" + id + "/status", {{"status", "PAID"}}).status,
                  200);
        // This is the answer to the creation, taken before the charge was marked PAID. Read the
        // row through listed() for the state after payment.
        return c.body;
    }
    // Looks through the owner's whole list for the id. The list spells its keys with capitals,
    // such as ID and Status, while the answer to a charge uses a lower-case id.
    json listed(const std::string& id) {
        const json list = srv.get("/api/v1/xendit-pos/payments", owner).body["payments"];
        for (const auto& p : list)
            if (p["ID"] == id) return p;
        // ADD_FAILURE records the failure without leaving the function, which has to return a
        // value; the caller then goes on with a null json.
        ADD_FAILURE() << "no payment " << id;
        return {};
    }
};

TEST_F(GatewayAccount, ANewOrganisationRegistersAndChargesOnlyOnceLive) {
    const json reg = srv.register_org("Toko Baru", "owner@baru.test");
    const std::string token = reg["access_token"];
    const std::string org = reg["user"]["org_id"];
    const std::string outlet = srv.get("/api/v1/outlets", token).body["data"][0]["id"];
    const Headers here{{"X-Outlet-ID", outlet}};

    const auto none = srv.get("/api/v1/xendit-pos/sub-account", token);
    EXPECT_EQ(none.status, 404);
    EXPECT_EQ(none.body["status"], "NOT_ONBOARDED");
    // The sale does not exist, yet the answer is 409 about the account and not 404. The account is
    // therefore checked before the sale, and the last charge of this test uses the same request to
    // show the difference.
    const auto early = charge(token, "any-sale", "QRIS", 10000, here);
    EXPECT_EQ(early.status, 409);
    EXPECT_EQ(early.body["status"], "NOT_ONBOARDED");
    EXPECT_FALSE(early.body.value("error", "").empty());
    // The control cannot onboard an organisation; registering does.
    EXPECT_EQ(move(org, "LIVE").status, 404);

    struct Bad {
        json body;
        std::string error;
    };
    // The cases cover blank, missing, malformed and out-of-range values. Lengths count after
    // trimming: " T " has three characters but is refused as one, below the minimum of 2. The 256
    // characters of the last case are one above the maximum.
    const std::vector<Bad> bad = {
        {{{"account_email", "  "}, {"business_name", "Toko Baru"}},
         "Email dan nama bisnis wajib diisi"},
        {{{"account_email", "owner@baru.test"}}, "Email dan nama bisnis wajib diisi"},
        {{{"account_email", "owner-baru.test"}, {"business_name", "Toko Baru"}},
         "Format email tidak valid"},
        {{{"account_email", "owner@baru.test"}, {"business_name", " T "}},
         "Nama bisnis harus 2 sampai 255 karakter"},
        {{{"account_email", "owner@baru.test"}, {"business_name", std::string(256, 'x')}},
         "Nama bisnis harus 2 sampai 255 karakter"},
    };
    for (const auto& b : bad) {
        const auto a = srv.post("/api/v1/xendit-pos/sub-account", b.body, token);
        EXPECT_EQ(a.status, 422) << b.body.dump();
        EXPECT_EQ(a.body["error"], b.error) << b.body.dump();
    }
    // This is the first valid form. The spaces around both values are gone in the answer, and the
    // new account starts as INVITED.
    const auto made = srv.post(
        "/api/v1/xendit-pos/sub-account",
        {{"account_email", " owner@baru.test "}, {"business_name", " Toko Baru Sejahtera "}},
        token);
    ASSERT_EQ(made.status, 201) << made.raw;
    EXPECT_EQ(made.body["status"], "INVITED");
    EXPECT_EQ(made.body["account_email"], "owner@baru.test");
    EXPECT_EQ(made.body["business_name"], "Toko Baru Sejahtera");
    EXPECT_FALSE(made.body.value("message", "").empty());
    // An organisation has one account: a second registration is refused with 409 even though its
    // form is valid and differs from the first.
    EXPECT_EQ(srv.post("/api/v1/xendit-pos/sub-account",
                       {{"account_email", "lain@baru.test"}, {"business_name", "Lain"}}, token)
                  .status,
              409);

    // The verification's steps, each with whether the owner has to act.
    const std::vector<std::pair<std::string, bool>> steps = {{"REGISTERED", true},
                                                             {"AWAITING_DOCS", true},
                                                             {"PENDING_VERIFICATION", false},
                                                             {"SUSPENDED", true},
                                                             {"LIVE", false}};
    // Checked before the loop, while the account is still INVITED, because the loop's first move
    // leaves that state.
    EXPECT_EQ(srv.get("/api/v1/xendit-pos/sub-account", token).body["is_blocking"], true);
    // LIVE has to stay last in the list: the checks after the loop need a live account. Every
    // earlier state, SUSPENDED included, must refuse the charge with 409.
    for (const auto& [status, blocking] : steps) {
        ASSERT_EQ(move(org, status).status, 200) << status;
        const auto now = srv.get("/api/v1/xendit-pos/sub-account", token);
        EXPECT_EQ(now.body["status"], status);
        EXPECT_EQ(now.body["is_blocking"], blocking) << status;
        if (status != "LIVE") {
            EXPECT_EQ(charge(token, "any-sale", "QRIS", 10000, here).status, 409) << status;
        }
    }
    // The control refuses to take the account back to NOT_ONBOARDED. The charge below then shows
    // that it is still live, since a refusal for the account would be 409.
    EXPECT_EQ(move(org, "NOT_ONBOARDED").status, 422);
    // Live: the charge gets as far as its sale, which does not exist.
    EXPECT_EQ(charge(token, "any-sale", "QRIS", 10000, here).status, 404);
}

TEST_F(GatewayAccount, TheDemoIsLiveAndOnlyThePaymentPagesRolesSeeTheAccount) {
    const auto live = srv.get("/api/v1/xendit-pos/sub-account", owner);
    ASSERT_EQ(live.status, 200) << live.raw;
    EXPECT_EQ(live.body["status"], "LIVE");
    EXPECT_EQ(live.body["is_blocking"], false);
    // The manager holds "settings.outlet", which is not the payment pages' permission.
    for (const auto& token : {cashier, manager}) {
        EXPECT_EQ(srv.get("/api/v1/xendit-pos/sub-account", token).status, 403);
        EXPECT_EQ(srv.get("/api/v1/xendit-pos/reconciliation?from=2025-03-01&to=2025-03-01", token)
                      .status,
                  403);
        EXPECT_EQ(srv.get("/api/v1/xendit-pos/payments", token).status, 403);
    }
    // Replaces the manager's whole permission list with the payment one, so the 200 answers below
    // can come from that permission alone and not from one held before.
    srv.sql("UPDATE users SET permissions = ? WHERE role_name = 'Manager'",
            {{R"(["settings.payment"])"}});
    // A new token is fetched after the change instead of reusing the fixture's manager token,
    // which was refused above.
    const std::string payments_manager = srv.manager_token();
    EXPECT_EQ(srv.get("/api/v1/xendit-pos/sub-account", payments_manager).status, 200);
    EXPECT_EQ(srv.get("/api/v1/xendit-pos/payments", payments_manager).status, 200);
}

TEST_F(GatewayAccount, EachMethodPaysItsFeeInWholeRupiah) {
    struct Case {
        std::string method;
        int64_t amount, fee;
    };
    // Fees round to the nearest rupiah and not always down: 2 % of 12345 is 246.9 and gives 247,
    // while 1.5 % of 10030 is 150.45 and gives 150. The VA methods take a flat 4000 whatever the
    // amount, capped at the charge itself, so 3000 through VA_BNI leaves a net of 0.
    const std::vector<Case> cases = {
        {"QRIS", 12345, 86},            // 0.7 % of 12.345 is 86.4
        {"EWALLET_GOPAY", 12345, 247},  // 2 %: 246.9
        {"EWALLET_SHOPEEPAY", 10030, 201},
        {"EWALLET_OVO", 12345, 185},  // 1.5 %: 185.2
        {"EWALLET_DANA", 10030, 150},
        {"VA_BCA", 12345, 4000},
        {"VA_BNI", 3000, 3000},  // never above the amount
    };
    for (const auto& c : cases) {
        const json paid = paid_charge(c.method, c.amount);
        const json row = listed(paid["id"]);
        EXPECT_EQ(row["Amount"], c.amount) << c.method;
        // The fee is checked through the net amount: for the first case 12345 - 86 = 12259.
        EXPECT_EQ(row["AmountNetToWarung"], c.amount - c.fee) << c.method;
        EXPECT_EQ(row["Status"], "PAID");
    }
}

TEST_F(GatewayAccount, TheListKeepsToTheNamedOutlet) {
    const json paid = paid_charge("QRIS", 5000);
    const std::string utara = srv.outlet_id("KSU");
    EXPECT_EQ(
        srv.get("/api/v1/xendit-pos/payments?outlet_id=" + pusat, owner).body["payments"].size(),
        1u);
    EXPECT_EQ(
        srv.get("/api/v1/xendit-pos/payments?outlet_id=" + utara, owner).body["payments"].size(),
        0u);
    // Without an outlet the owner's list still holds the charge, so the empty answer for the other
    // outlet comes from the filter.
    EXPECT_EQ(srv.get("/api/v1/xendit-pos/payments", owner).body["payments"][0]["ID"], paid["id"]);
}

// Charges written at the edges of Jakarta days: 17:00 UTC is midnight there.
TEST_F(GatewayAccount, ReconciliationSumsPaidChargesByJakartaDay) {
    const std::string org = srv.get("/api/v1/users/me", owner).body["org_id"];
    const std::string utara = srv.outlet_id("KSU");
    struct Stored {
        std::string at, outlet, method, status;
        double amount, fee;
    };
    // 10 March in Jakarta runs from 17:00:00 UTC on the 9th to 16:59:59 UTC on the 10th. The first
    // and last rows lie one second before and exactly at its ends, so a grouping by UTC day would
    // put both on the wrong side. The unpaid rows sit within the day to show that they are counted
    // but not summed.
    const std::vector<Stored> stored = {
        {"2025-03-09T16:59:59Z", pusat, "QRIS", "PAID", 99000, 693},  // 9 March in Jakarta
        {"2025-03-09T17:00:00Z", pusat, "QRIS", "PAID", 10000, 70},
        {"2025-03-10T03:00:00Z", pusat, "EWALLET_GOPAY", "PAID", 20000, 400},
        {"2025-03-10T04:00:00Z", utara, "QRIS", "PAID", 30000, 210},
        {"2025-03-10T05:00:00Z", pusat, "VA_BCA", "PENDING", 50000, 4000},
        {"2025-03-10T06:00:00Z", pusat, "QRIS", "EXPIRED", 7000, 49},
        {"2025-03-10T16:59:59Z", pusat, "QRIS", "FAILED", 8000, 56},
        {"2025-03-10T17:00:00Z", pusat, "QRIS", "PAID", 44000, 308},  // 11 March
    };
    std::vector<SqlArgs> rows;
    int n = 0;
    for (const auto& s : stored) {
        // The result is dereferenced without a check, so each time in the table above must be one
        // that parse_iso accepts.
        const int64_t ms = *parse_iso(s.at);
        // Values are bound by position, so their order must follow the twelve columns of the
        // INSERT below. The counter keeps the ids distinct.
        rows.push_back({"stored-" + std::to_string(n++), org, s.outlet, "sale", s.method, s.amount,
                        s.fee, s.status, "owner", ms, ms + 3'600'000'000'000LL, ms});
    }
    // Writing the rows directly lets the test set created_at to the second and store states such
    // as EXPIRED without playing out each charge.
    srv.sql(
        "INSERT INTO gateway_payments (id, org_id, outlet_id, pos_transaction_id, "
        "payment_method, amount, fee, status, created_by, created_at, expires_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        rows);

    const auto a =
        srv.get("/api/v1/xendit-pos/reconciliation?from=2025-03-10&to=2025-03-10", owner);
    ASSERT_EQ(a.status, 200) << a.raw;
    // Only the three PAID rows of the day enter the sums: 10000 + 20000 + 30000 = 60000 gross, 70
    // + 400 + 210 = 680 in fees, and 59320 net. The pending, expired and failed rows appear just
    // in their counts.
    EXPECT_EQ(a.body["summary"], json::parse(R"({"gross": 60000, "fee": 680, "net": 59320,
        "paid_count": 3, "pending_count": 1, "expired_count": 1, "failed_count": 1})"));
    // Both outlets are merged per method, so qris is 10000 + 30000. The methods come back in lower
    // case although they were stored in capitals. Arrays compare by position, so the order is part
    // of the expectation: qris first here, but second in by_day.
    EXPECT_EQ(a.body["by_method"], json::parse(R"([
        {"payment_method": "qris", "count": 2, "gross": 40000, "fee": 280, "net": 39720},
        {"payment_method": "ewallet_gopay", "count": 1, "gross": 20000, "fee": 400, "net": 19600}])"));
    // One entry per day and method, with capitalised keys unlike those of by_method. Its entries
    // must add up to the same totals as the summary.
    EXPECT_EQ(a.body["by_day"], json::parse(R"([
        {"Date": "2025-03-10", "PaymentMethod": "ewallet_gopay", "Count": 1, "GrossAmount": 20000,
         "FeeAmount": 400, "NetAmount": 19600},
        {"Date": "2025-03-10", "PaymentMethod": "qris", "Count": 2, "GrossAmount": 40000,
         "FeeAmount": 280, "NetAmount": 39720}])"));

    // Both ends count; a named outlet narrows it.
    const auto week =
        srv.get("/api/v1/xendit-pos/reconciliation?from=2025-03-09&to=2025-03-11", owner);
    // The rows of the 9th and 11th now count too: 99000 + 60000 + 44000 = 203000.
    EXPECT_EQ(week.body["summary"]["gross"], 203000);
    // One entry each for the 9th and the 11th, and two for the 10th, which has two methods.
    EXPECT_EQ(week.body["by_day"].size(), 4u);
    EXPECT_EQ(week.body["by_day"][0]["Date"], "2025-03-09");
    const auto north = srv.get(
        "/api/v1/xendit-pos/reconciliation?from=2025-03-10&to=2025-03-10&outlet_id=" + utara,
        owner);
    EXPECT_EQ(north.body["summary"]["gross"], 30000);
    // The day's pending charge belongs to the other outlet, so the filter applies to the counts as
    // well as to the sums.
    EXPECT_EQ(north.body["summary"]["pending_count"], 0);

    // A range without charges still answers with the full shape: zero sums and empty arrays, not
    // null or missing lists.
    const auto empty =
        srv.get("/api/v1/xendit-pos/reconciliation?from=2025-04-01&to=2025-04-30", owner);
    EXPECT_EQ(empty.body["summary"]["gross"], 0);
    EXPECT_EQ(empty.body["by_method"], json::array());
    EXPECT_EQ(empty.body["by_day"], json::array());
    // In turn: the end is missing, the start lies after the end, and the start is written day
    // first. Each is refused with 400 instead of being read as some default range.
    for (const auto* q :
         {"from=2025-03-10", "from=2025-03-11&to=2025-03-10", "from=10-03-2025&to=2025-03-10"})
        EXPECT_EQ(srv.get(std::string("/api/v1/xendit-pos/reconciliation?") + q, owner).status, 400)
            << q;
}

TEST_F(GatewayAccount, RefundsAreTheOwnersAndNeverExceedTheCharge) {
    // Two methods are needed because their rules differ: a QRIS charge can only be refunded whole,
    // a GoPay one in parts.
    const json qris = paid_charge("QRIS", 30000);
    const json gopay = paid_charge("EWALLET_GOPAY", 25000);
    const std::string qris_id = qris["id"], gopay_id = gopay["id"];
    // Acts as the owner unless a token is given, so the table below can leave it out.
    auto refund = [&](const std::string& id, json body, const std::string& token = {}) {
        return srv.post("/api/v1/xendit-pos/payments/" + id + "/refund", body,
                        token.empty() ? owner : token);
    };
    const json reason = {{"reason", "REQUESTED_BY_CUSTOMER"}};

    // Only the owner, even with the payment pages' permission.
    srv.sql("UPDATE users SET permissions = ? WHERE role_name = 'Manager'",
            {{R"(["settings.payment", "admin.all"])"}});
    // The manager's token is fetched here, after the UPDATE, so that the refusal is tested with
    // the wider permissions in place.
    for (const auto& token : {cashier, srv.manager_token()}) {
        const auto a = refund(qris_id, reason, token);
        EXPECT_EQ(a.status, 403);
        EXPECT_EQ(a.body["error"], "Hanya Owner yang dapat melakukan refund");
    }
    const json txn = open_sale(cashier);
    const auto pending =
        srv.post("/api/v1/xendit-pos/payments",
                 {{"pos_transaction_id", txn["id"]}, {"payment_method", "QRIS"}, {"amount", 1000}},
                 cashier, at);
    // This charge was never marked PAID, so there is nothing to give back and the answer is 409.
    // An unknown id gives 404.
    EXPECT_EQ(refund(pending.body["id"], reason).status, 409);
    EXPECT_EQ(refund("no-such-payment", reason).status, 404);

    struct Case {
        std::string id;
        json body;
        int status;
        // Checked only for a 201; the 0 in the refused cases is a filler.
        double remaining;  // after a refund that goes through
    };
    // The order matters, because each accepted refund lowers what the next may take. For GoPay
    // 25000 - 10000 leaves 15000; then the whole 25000 and 15001 are refused, 15000 brings it to
    // 0, and even 1 is too much. Refused attempts must not lower the remainder, or the 15000 would
    // fail. The notes of 501 and 500 characters test both sides of the length limit.
    const std::vector<Case> cases = {
        {qris_id, {{"reason", "BECAUSE"}}, 422, 0},
        {qris_id, {{"reason", "OTHERS"}, {"reason_note", std::string(501, 'n')}}, 422, 0},
        {qris_id, {{"reason", "DUPLICATE"}, {"amount", 10000}}, 422, 0},  // QRIS: whole only
        {qris_id, {{"reason", "DUPLICATE"}, {"amount", 0}}, 422, 0},
        {qris_id, {{"reason", "DUPLICATE"}, {"reason_note", std::string(500, 'n')}}, 201, 0},
        {qris_id, {{"reason", "DUPLICATE"}}, 422, 0},  // nothing left
        {gopay_id, {{"reason", "CANCELLATION"}, {"amount", 10000}}, 201, 15000},
        {gopay_id, {{"reason", "CANCELLATION"}}, 422, 0},  // the whole is above what is left
        {gopay_id, {{"reason", "FRAUDULENT"}, {"amount", 15001}}, 422, 0},
        {gopay_id, {{"reason", "FRAUDULENT"}, {"amount", 15000}}, 201, 0},
        {gopay_id, {{"reason", "OTHERS"}, {"amount", 1}}, 422, 0},
    };
    for (const auto& c : cases) {
        const auto a = refund(c.id, c.body);
        // Bodies and answers are cut short in the message because some cases carry notes of 500
        // characters.
        EXPECT_EQ(a.status, c.status)
            << c.body.dump().substr(0, 120) << " " << a.raw.substr(0, 200);
        if (a.status == 201) {
            EXPECT_EQ(a.body["remaining"], c.remaining);
        }
    }
    // The number in the message is the remainder, which the cases above have brought to 0.
    EXPECT_EQ(refund(gopay_id, {{"reason", "OTHERS"}, {"amount", 1}}).body["error"],
              "Jumlah refund melebihi sisa yang dapat direfund (0)");

    // The charges stay PAID; their refunds are kept.
    EXPECT_EQ(listed(qris_id)["Status"], "PAID");
    const auto kept = srv.get("/api/v1/xendit-pos/payments/" + gopay_id + "/refunds", owner);
    ASSERT_EQ(kept.status, 200) << kept.raw;
    // Just the two accepted refunds are listed, in the order they were made; the refused ones
    // leave no record.
    ASSERT_EQ(kept.body["refunds"].size(), 2u);
    EXPECT_EQ(kept.body["refunds"][0]["amount"], 10000);
    EXPECT_EQ(kept.body["refunds"][0]["reason"], "CANCELLATION");
    EXPECT_EQ(kept.body["refunds"][1]["amount"], 15000);
    const auto whole = srv.get("/api/v1/xendit-pos/payments/" + qris_id + "/refunds", owner);
    // The accepted QRIS request named no amount, so the whole 30000 was refunded and stored as
    // such.
    EXPECT_EQ(whole.body["refunds"][0]["amount"], 30000);
    EXPECT_EQ(whole.body["refunds"][0]["reason_note"], std::string(500, 'n'));
}

}  // namespace
}  // namespace quilby::server::testing
