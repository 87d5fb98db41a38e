// Void, refund and complimentary over real HTTP: who may approve them (a PIN, the threshold,
// a remote approval bound to one sale), what they put back, and what devices hear of it.
#include "server/sale_fixture.hpp"

namespace quilby::server::testing {
namespace {

// Shared steps for correcting a sale: sending the correction, reading the sale back, setting the
// threshold and getting a remote approval. The threshold stays as last set, so each test that
// depends on it sets its own first.
class Corrections : public SaleFixture {
  protected:
    Answer correct(const std::string& kind, const std::string& txn, const json& extra,
                   const std::string& token) {
        // A valid reason is filled in so that tests name only what they vary. `update` overwrites
        // keys already there, so an `extra` holding its own "reason" replaces this one.
        json body = {{"reason", "salah input"}};
        body.update(extra);
        return srv.post("/api/v1/transactions/" + txn + "/" + kind, body, token, at);
    }
    std::string status_of(const std::string& txn) {
        // Reads as the owner, so the answer doesn't depend on who sent the correction. A body
        // without a status gives "", which matches no expected state.
        return srv.get("/api/v1/transactions/" + txn, owner, at).body.value("status", "");
    }
    void set_threshold(int64_t value) {
        const auto a = srv.put("/api/v1/settings/void-approval-threshold",
                               {{"void_approval_threshold", value}}, owner);
        // ASSERT leaves only this helper: the test that called it is marked failed but runs on.
        ASSERT_EQ(a.status, 200) << a.raw;
    }
    // `requester` (the cashier unless named) asks for a remote approval at `outlet_headers`;
    // someone else, an owner or manager, decides.
    std::string approved_request(const std::string& surface, const std::string& txn,
                                 const Headers& outlet_headers, bool approve = true,
                                 const std::string& requester = {}) {
        const std::string& asker = requester.empty() ? cashier : requester;
        // Nobody decides their own request: the manager decides for the cashier, and the owner
        // steps in when the manager is the one asking.
        const std::string& decider = asker == manager ? owner : manager;
        const auto r = srv.post(
            "/api/v1/pin-approval/request",
            {{"surface", surface}, {"action_label", "koreksi transaksi"}, {"transaction_id", txn}},
            asker, outlet_headers);
        EXPECT_EQ(r.status, 201) << r.raw;
        const std::string id = r.body.value("id", "");
        const auto d = srv.post("/api/v1/pin-approval/" + id + (approve ? "/approve" : "/reject"),
                                json::object(), decider);
        EXPECT_EQ(d.status, 200) << d.raw;
        // The id comes back after a rejection too, so a test can try to use a rejected request.
        return id;
    }
};

TEST_F(Corrections, PinsOfOwnersAndManagersApproveOthersAreRefused) {
    set_threshold(1);  // every sale needs the PIN
    struct Case {
        std::string pin;
        int status;
        std::string approver;
    };
    // The organisation's own security PIN is accepted beside the personal ones, and a correction
    // approved with it is credited to "Owner".
    const std::string security = srv.demo()["organization"]["security_pin"];
    // An empty approver means the name isn't pinned; the loop then checks only that `approved_by`
    // is text.
    const std::vector<Case> cases = {{security, 200, "Owner"},
                                     {pin_of("Owner"), 200, ""},
                                     {pin_of("Manager"), 200, ""},
                                     {"999999", 422, ""},
                                     {pin_of("Cashier"), 422, ""}};
    // The type is spelled out because `auto` would give a `const char*`, and `kind == "void"`
    // would then compare addresses instead of text.
    for (const std::string kind : {"void", "refund"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(kind + " with " + c.pin);
            // Stock is read afresh each round because a refused correction leaves its sale's 2
            // units gone. Starting at 10, say, a good PIN goes 10, 8, 10, and a bad one ends at 8,
            // which is where the next round begins.
            const double before = stock();
            const std::string id = cash_sale(cashier)["id"];
            ASSERT_EQ(stock(), before - 2);
            const auto a = correct(kind, id, {{"approver_pin", c.pin}}, cashier);
            EXPECT_EQ(a.status, c.status) << a.raw;
            if (c.status == 200) {
                EXPECT_EQ(status_of(id), kind == "void" ? "voided" : "refunded");
                EXPECT_EQ(stock(), before) << "the stock comes back";
                EXPECT_TRUE(a.body["approved_by"].is_string());
                if (!c.approver.empty()) {
                    EXPECT_EQ(a.body["approved_by"], c.approver);
                }
                // The payments have to follow the sale into the same state, or the two would
                // disagree about the money.
                const auto read = srv.get("/api/v1/transactions/" + id, owner, at);
                for (const auto& pay : read.body["payments"])
                    EXPECT_EQ(pay["status"], kind == "void" ? "voided" : "refunded");
                EXPECT_EQ(correct(kind, id, {{"approver_pin", c.pin}}, cashier).status, 409)
                    << "a corrected sale is corrected once";
            } else {
                // A PIN nobody has and the cashier's real one get the same answer, so the reply
                // doesn't tell which it was.
                EXPECT_EQ(a.body["error"], "PIN salah");
                EXPECT_EQ(status_of(id), "completed");
                EXPECT_EQ(stock(), before - 2);
            }
        }
    }
}

TEST_F(Corrections, TheThresholdDecidesWhenAPinIsNeeded) {
    const json sale = cash_sale(cashier);
    const int64_t total = sale["total"];
    struct Case {
        std::string kind;
        int64_t threshold;
        std::string token_of;  // who sends it, without a PIN
        int status;
    };
    // The comparison is "total at or above threshold". A threshold equal to the total stops even
    // the owner, and one rupiah more lets the manager through. 0 switches the rule off: taken as a
    // plain limit it would catch every sale, yet the owner's void passes.
    const std::vector<Case> cases = {
        // At or above the threshold nobody passes without a PIN or an approval.
        {"void", total, "cashier", 403},
        {"refund", total, "cashier", 403},
        {"void", total, "owner", 403},
        // Below it an owner or manager corrects their own way; a cashier needs a grant.
        {"void", total + 1, "cashier", 403},
        {"refund", total + 1, "manager", 200},
        {"void", 0, "owner", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind + " at threshold " + std::to_string(c.threshold) + " by " + c.token_of);
        set_threshold(c.threshold);
        // A correction that succeeds uses its sale up, so those rows get a fresh one, while the
        // refused rows share `sale`. The rows count on each `cash_sale` having the same total as
        // `sale`, because the thresholds are built from it.
        const std::string id = c.status == 200 ? cash_sale(cashier)["id"].get<std::string>()
                                               : sale["id"].get<std::string>();
        const std::string token = c.token_of == "owner"     ? owner
                                  : c.token_of == "manager" ? manager
                                                            : cashier;
        const auto a = correct(c.kind, id, json::object(), token);
        EXPECT_EQ(a.status, c.status) << a.raw;
        if (c.status == 403) {
            EXPECT_EQ(a.body["approval_required"], true) << a.raw;
            // This also protects the rows that follow: the shared sale has to be still completed
            // for the next refusal and for the grant check after the loop.
            EXPECT_EQ(status_of(id), "completed");
        }
    }
    // Below the threshold a cashier's grant from a PIN check counts, once.
    set_threshold(total + 1);
    // Nothing from this answer is passed on. The void that follows carries neither PIN nor id, so
    // the server itself has to remember the grant for this cashier and the void surface.
    const auto grant =
        srv.post("/api/v1/verify-owner-pin",
                 {{"pin", pin_of("Manager")}, {"surface", "void_transaction"}}, cashier, at);
    ASSERT_EQ(grant.status, 200) << grant.raw;
    EXPECT_EQ(correct("void", sale["id"], json::object(), cashier).status, 200);
    // The first void spent the grant, so an equal sale right after it is refused again.
    EXPECT_EQ(correct("void", cash_sale(cashier)["id"], json::object(), cashier).status, 403);

    // The threshold is the owner's or manager's to set.
    EXPECT_EQ(srv.put("/api/v1/settings/void-approval-threshold", {{"void_approval_threshold", 5}},
                      cashier)
                  .status,
              403);
    // The cashier may read the setting, and the value shows that the refused change to 5 had no
    // effect.
    EXPECT_EQ(srv.get("/api/v1/settings/void-approval-threshold", cashier)
                  .body["void_approval_threshold"],
              total + 1);
}

TEST_F(Corrections, ARemoteApprovalServesItsOwnSaleAndSurfaceOnce) {
    // With the threshold at 1 even an owner or manager needs an approval. Above the total, the
    // manager's row and the owner's attempt at the end would pass on their own role and prove
    // nothing about approvals.
    set_threshold(1);
    const Headers cabang = {{"X-Outlet-ID", srv.outlet_id("KSU")}};
    struct Case {
        std::string name, kind, surface;
        bool same_sale;
        bool same_outlet;
        bool approve;
        int status;
        bool by_manager = false;  // the cashier has no second outlet
    };
    // Each refused row differs from an approved one in a single point: the sale, the surface, the
    // outlet or the decision. Whatever it names is therefore what causes the 403.
    const std::vector<Case> cases = {
        {"approved void", "void", "void_transaction", true, true, true, 200},
        {"approved refund", "refund", "refund_transaction", true, true, true, 200},
        {"another sale", "void", "void_transaction", false, true, true, 403},
        {"another surface", "refund", "void_transaction", true, true, true, 403},
        {"another outlet", "void", "void_transaction", true, false, true, 403, true},
        {"rejected", "void", "void_transaction", true, true, false, 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = cash_sale(cashier)["id"];
        const std::string other = open_sale(cashier)["id"];
        const std::string& who = c.by_manager ? manager : cashier;
        // Only the request moves to the other outlet; `correct` sends the correction from the
        // usual one. That mismatch is what the "another outlet" row tests.
        const std::string approval = approved_request(c.surface, c.same_sale ? id : other,
                                                      c.same_outlet ? at : cabang, c.approve, who);
        const auto a = correct(c.kind, id, {{"approval_id", approval}}, who);
        EXPECT_EQ(a.status, c.status) << a.raw;
        if (c.status == 200) {
            EXPECT_TRUE(a.body["approved_by"].is_string());
            EXPECT_NE(a.body["approved_by"], "");
        } else {
            EXPECT_EQ(status_of(id), "completed");
        }
    }
    // Used up: the same approval does not serve its sale's second correction, nor another.
    const std::string id = cash_sale(cashier)["id"];
    // The approval is spent on its own sale first, then tried on `next`. That refusal leaves
    // `next` completed, so it can serve as the sale for `kept` below.
    const std::string approval = approved_request("refund_transaction", id, at);
    ASSERT_EQ(correct("refund", id, {{"approval_id", approval}}, cashier).status, 200);
    const std::string next = cash_sale(cashier)["id"];
    EXPECT_EQ(correct("refund", next, {{"approval_id", approval}}, cashier).status, 403);
    // A refusal keeps the approval: it still serves its own sale afterwards.
    const std::string kept = approved_request("void_transaction", next, at);
    // The one-letter reason replaces the default and gets 422. The approval must not be consumed
    // before the rest of the request is accepted, or the corrected retry on the next line would
    // fail.
    EXPECT_EQ(correct("void", next, {{"approval_id", kept}, {"reason", "x"}}, cashier).status, 422);
    EXPECT_EQ(correct("void", next, {{"approval_id", kept}}, cashier).status, 200);
    EXPECT_EQ(correct("void", cash_sale(cashier)["id"], {{"approval_id", kept}}, cashier).status,
              403);
    // Someone else cannot spend the cashier's approval.
    const std::string theirs = cash_sale(cashier)["id"];
    // An approval belongs to whoever asked for it. The owner gets 403 with it although the sale,
    // the surface and the outlet all match.
    const std::string for_cashier = approved_request("void_transaction", theirs, at);
    EXPECT_EQ(correct("void", theirs, {{"approval_id", for_cashier}}, owner).status, 403);
}

TEST_F(Corrections, DevicesHearOfTheCorrectionAndTheReturnedStock) {
    const auto reg = srv.post(
        "/api/v1/sync/register",
        {{"device_name", "kasir-2"}, {"device_type", "desktop"}, {"app_version", "0.2.6"}}, owner);
    ASSERT_EQ(reg.status, 201) << reg.raw;
    const std::string device = reg.body["device_id"];
    // Fetches the changes after `since` for the registered device. The answer also carries
    // `server_hlc`, the mark to pass as the next `since`.
    auto pull = [&](int64_t since) {
        const auto r = srv.get(
            "/api/v1/sync/pull?device_id=" + device + "&since_hlc=" + std::to_string(since), owner);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    };
    for (const std::string kind : {"void", "refund"}) {
        SCOPED_TRACE(kind);
        const std::string id = cash_sale(cashier)["id"];
        // The mark is taken after the sale and before the correction. Taken earlier, the changes
        // made by the sale itself would be in the feed too, and they could satisfy the table
        // checks without the correction sending anything.
        const int64_t since = pull(0)["server_hlc"].get<int64_t>();
        ASSERT_EQ(correct(kind, id, {{"approver_pin", pin_of("Owner")}}, cashier).status, 200);
        const json fed = pull(since);
        std::map<std::string, json> last;  // table -> its newest change
        // Later entries overwrite earlier ones, so the map ends with the newest change per table
        // only because the feed runs from oldest to newest.
        for (const auto& c : fed["changes"]) last[c["table_name"]] = c["change_data"];
        // The ASSERT comes first because `last[...]` on a missing table would insert a null entry
        // and hide that the change never arrived.
        ASSERT_TRUE(last.contains("transactions")) << fed.dump();
        EXPECT_EQ(last["transactions"]["id"], id);
        EXPECT_EQ(last["transactions"]["status"], kind == "void" ? "voided" : "refunded");
        ASSERT_TRUE(last.contains("inventory_items")) << fed.dump();
        EXPECT_EQ(last["inventory_items"]["variant_id"], variant);
        // The feed carries the resulting quantity, not the amount returned, so it is compared with
        // the stock as it stands now.
        EXPECT_EQ(last["inventory_items"]["quantity"].get<double>(), stock());
        ASSERT_TRUE(last.contains("payments")) << fed.dump();
        EXPECT_EQ(last["payments"]["status"], kind == "void" ? "voided" : "refunded");
        // A refund also has to flag the sold lines as returned. The flag arrives as the number 1,
        // not as `true`.
        if (kind == "refund") {
            ASSERT_TRUE(last.contains("transaction_items")) << fed.dump();
            EXPECT_EQ(last["transaction_items"]["is_returned"], 1);
        }
    }
}

TEST_F(Corrections, ComplimentaryNeedsACategoryAReasonForOtherAndAnApproverPin) {
    struct Case {
        std::string name;
        json body;
        int status;
    };
    const std::string owner_pin = pin_of("Owner");
    // Each 422 row lacks or spoils one thing while the rest is valid. A reason is required only
    // for "other", as the manager's row passes without one, and that row also shows that the
    // owner's PIN isn't the only one that counts.
    const std::vector<Case> cases = {
        {"no category", {{"approver_pin", owner_pin}}, 422},
        {"unknown category", {{"comp_category", "bonus"}, {"approver_pin", owner_pin}}, 422},
        {"other without reason", {{"comp_category", "other"}, {"approver_pin", owner_pin}}, 422},
        {"no PIN", {{"comp_category", "family"}}, 422},
        {"wrong PIN", {{"comp_category", "family"}, {"approver_pin", "999999"}}, 422},
        {"cashier's PIN", {{"comp_category", "family"}, {"approver_pin", pin_of("Cashier")}}, 422},
        {"manager's PIN",
         {{"comp_category", "staff_meal"}, {"approver_pin", pin_of("Manager")}},
         200},
        {"other with reason",
         {{"comp_category", "other"},
          {"reason_note", "ulang tahun pelanggan"},
          {"approver_pin", owner_pin}},
         200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sale has to be unpaid, since a paid one is refused with 409 whatever the body holds,
        // as the end of the test shows.
        const std::string id = open_sale(cashier)["id"];
        const auto a =
            srv.post("/api/v1/transactions/" + id + "/complimentary", c.body, cashier, at);
        EXPECT_EQ(a.status, c.status) << a.raw;
        const auto read = srv.get("/api/v1/transactions/" + id, owner, at);
        if (c.status == 200) {
            EXPECT_EQ(a.body["total"], 0);
            EXPECT_EQ(read.body["total"], 0);
            EXPECT_EQ(read.body["is_complimentary"], true);
            EXPECT_EQ(read.body["comp_category"], c.body["comp_category"]);
            // When the row sends no reason the fallback is a JSON null, so the sale must then show
            // null and not an empty text.
            EXPECT_EQ(read.body["comp_reason_note"], c.body.value("reason_note", json()));
            EXPECT_EQ(srv.post("/api/v1/transactions/" + id + "/complimentary", c.body, cashier, at)
                          .status,
                      409)
                << "marked once";
        } else {
            // A refusal has to leave the bill as it was, still to be paid and unmarked.
            EXPECT_GT(read.body["total"].get<double>(), 0);
            EXPECT_EQ(read.body["is_complimentary"], false);
        }
    }
    // Money already taken cannot be given away.
    const std::string paid = cash_sale(cashier)["id"];
    const auto a =
        srv.post("/api/v1/transactions/" + paid + "/complimentary",
                 {{"comp_category", "family"}, {"approver_pin", owner_pin}}, cashier, at);
    EXPECT_EQ(a.status, 409) << a.raw;
    EXPECT_EQ(srv.get("/api/v1/transactions/" + paid, owner, at).body["is_complimentary"], false);
}

// The same service can have one id in the settings and another at the checkout: "ewallet_gopay"
// must be listed and "gopay" must not. A page sends the listed id back as the payment's method, so
// a settings id here would offer something the checkout doesn't charge.
TEST_F(Corrections, TheMethodListNamesTheGatewayIdsTheCheckoutCharges) {
    const auto a = srv.get("/api/v1/payments/methods", cashier);
    ASSERT_EQ(a.status, 200) << a.raw;
    std::vector<std::string> ids;
    // Only presence and absence are checked afterwards, so methods may be added or reordered
    // without touching this test.
    for (const auto& m : a.body["methods"]) ids.push_back(m["id"]);
    for (const std::string local : {"cash", "edc_debit", "edc_credit", "edc_gpn"})
        EXPECT_NE(std::find(ids.begin(), ids.end(), local), ids.end()) << local;
    for (const std::string digital : {"qris", "ewallet_gopay", "va_bca"})
        EXPECT_NE(std::find(ids.begin(), ids.end(), digital), ids.end()) << digital;
    for (const std::string settings_id : {"gopay", "bank_bca"})
        EXPECT_EQ(std::find(ids.begin(), ids.end(), settings_id), ids.end()) << settings_id;
}

}  // namespace
}  // namespace quilby::server::testing
