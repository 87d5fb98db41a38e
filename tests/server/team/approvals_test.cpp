// The approval gate's server side: owner PIN, remote requests and their verdicts, the throttle.
#include "server/harness.hpp"

namespace quilby::server::testing {
namespace {

// Googletest builds a new fixture for each test, so requests, lock-outs and clock changes in one
// test do not reach the next.
class Approval : public ::testing::Test {
  protected:
    TestServer srv;
    // Gives the PIN of the first demo user with that role, or an empty string if there is none.
    std::string pin_of(const std::string& role) {
        for (const auto& u : srv.demo()["users"])
            if (u["role_name"] == role) return u["pin"];
        return {};
    }
    // Files a request as the token's user and returns its id. The default surface is the one the
    // tests later consume, since an approval counts only for the surface it was asked for.
    std::string request(const std::string& token, const std::string& surface = "products.delete") {
        const auto a =
            srv.post("/api/v1/pin-approval/request",
                     {{"surface", surface}, {"action_label", "menghapus produk permanen"}}, token);
        EXPECT_EQ(a.status, 201) << a.raw;
        EXPECT_EQ(a.body["status"], "pending");
        return a.body.value("id", "");
    }
};

// A cashier's session enters the PINs throughout: what decides is whose PIN it is, not who is
// logged in.
TEST_F(Approval, OwnerPinAcceptsTheSecurityPinAndOwnerOrManagerPins) {
    const std::string cashier = srv.cashier_token();
    EXPECT_EQ(srv.get("/api/v1/owner-pin-status", cashier).body["has_pin"], true);
    struct Case {
        std::string pin;
        int status;
    };
    // The cashier's PIN is a real one and still gets the same 422 as an unknown PIN, because the
    // role does not allow it. The two failures stay below the five that lock a user out.
    const std::vector<Case> cases = {{srv.demo()["organization"]["security_pin"], 200},
                                     {pin_of("Owner"), 200},
                                     {pin_of("Manager"), 200},
                                     {pin_of("Cashier"), 422},
                                     {"000000", 422}};
    for (const auto& c : cases) {
        const auto a = srv.post("/api/v1/verify-owner-pin",
                                {{"pin", c.pin}, {"surface", "data.export"}}, cashier);
        EXPECT_EQ(a.status, c.status) << c.pin << " " << a.raw;
        if (c.status != 200) {
            EXPECT_EQ(a.body["error"], "PIN salah");
        }
    }
    // An organisation without any PIN says so.
    const auto other = srv.register_org("Tanpa Pin", "owner@tanpapin.test");
    EXPECT_EQ(srv.get("/api/v1/owner-pin-status", other["access_token"]).body["has_pin"], false);
}

// Follows one request from pending to approved to consumed, trying at each stage the steps that
// must not work yet or any more.
TEST_F(Approval, RemoteApprovalIsDecidedByAnotherOwnerOrManagerAndUsedOnce) {
    const std::string cashier = srv.cashier_token(), manager = srv.manager_token();
    const std::string id = request(cashier);

    // A pending request grants nothing. The refused attempt must not use the request up either, as
    // the same call succeeds after the approval.
    EXPECT_EQ(
        srv.post("/api/v1/pin-approval/consume-approved", {{"surface", "products.delete"}}, cashier)
            .body["approved"],
        false);
    // The requester is a cashier and cannot decide on the request.
    EXPECT_EQ(srv.post("/api/v1/pin-approval/" + id + "/approve", json::object(), cashier).status,
              403);
    const auto pending = srv.get("/api/v1/pin-approval", manager);
    ASSERT_EQ(pending.body["data"].size(), 1u);
    EXPECT_EQ(pending.body["data"][0]["action_label"], "menghapus produk permanen");

    // Deciders hear of it in their bell; the requester's own bell stays quiet.
    const auto inbox = srv.get("/api/v1/wfm/notifications", manager).body["data"];
    // Exactly one notice, whose ref_id leads back to the request.
    ASSERT_EQ(inbox.size(), 1u) << inbox.dump();
    EXPECT_EQ(inbox[0]["kind"], "approval_requested");
    EXPECT_EQ(inbox[0]["ref_id"], id);
    EXPECT_NE(inbox[0]["body"].get<std::string>().find("menghapus produk permanen"),
              std::string::npos);
    EXPECT_EQ(srv.get("/api/v1/wfm/notifications", cashier).body["data"].size(), 0u);

    const auto approved =
        srv.post("/api/v1/pin-approval/" + id + "/approve", json::object(), manager);
    ASSERT_EQ(approved.status, 200) << approved.raw;
    EXPECT_EQ(srv.get("/api/v1/pin-approval/" + id, cashier).body["status"], "approved");
    // A verdict is final: once approved, the request can be neither rejected by the manager nor
    // cancelled by its requester, and both get a 409.
    EXPECT_EQ(srv.post("/api/v1/pin-approval/" + id + "/reject", json::object(), manager).status,
              409);
    EXPECT_EQ(srv.post("/api/v1/pin-approval/" + id + "/cancel", json::object(), cashier).status,
              409);

    // Another surface is not covered; this one is, once.
    EXPECT_EQ(
        srv.post("/api/v1/pin-approval/consume-approved", {{"surface", "data.export"}}, cashier)
            .body["approved"],
        false);
    // The check for data.export just before did not spend the approval, so it is still there for
    // its own surface.
    EXPECT_EQ(
        srv.post("/api/v1/pin-approval/consume-approved", {{"surface", "products.delete"}}, cashier)
            .body["approved"],
        true);
    // The call above used the approval up, so the same question now gets false.
    EXPECT_EQ(
        srv.post("/api/v1/pin-approval/consume-approved", {{"surface", "products.delete"}}, cashier)
            .body["approved"],
        false);
}

// Uses three separate requests, because each ends in a state that no later step can change.
TEST_F(Approval, RejectionCarriesItsReasonAndCancelEndsARequest) {
    const std::string cashier = srv.cashier_token(), owner = srv.owner_token();
    const std::string rejected = request(cashier);
    ASSERT_EQ(srv.post("/api/v1/pin-approval/" + rejected + "/reject",
                       {{"reason", "Stok masih ada"}}, owner)
                  .status,
              200);
    const auto seen = srv.get("/api/v1/pin-approval/" + rejected, cashier);
    EXPECT_EQ(seen.body["status"], "rejected");
    EXPECT_EQ(seen.body["reject_reason"], "Stok masih ada");

    // A rejection without a reason still shows the requester a text in place of an empty field.
    const std::string silent = request(cashier);
    srv.post("/api/v1/pin-approval/" + silent + "/reject", json::object(), owner);
    EXPECT_EQ(srv.get("/api/v1/pin-approval/" + silent, cashier).body["reject_reason"],
              "(tanpa alasan)");

    const std::string cancelled = request(cashier);
    // Cancelling belongs to the requester: even the owner, who may reject the request, gets a 403.
    // The request stays pending, so the cashier's own cancel then works.
    EXPECT_EQ(
        srv.post("/api/v1/pin-approval/" + cancelled + "/cancel", json::object(), owner).status,
        403);
    ASSERT_EQ(
        srv.post("/api/v1/pin-approval/" + cancelled + "/cancel", json::object(), cashier).status,
        200);
    EXPECT_EQ(srv.get("/api/v1/pin-approval/" + cancelled, cashier).body["status"], "cancelled");
    // The owner may normally approve, so the 409 comes from the request's state and not from a
    // missing right.
    EXPECT_EQ(
        srv.post("/api/v1/pin-approval/" + cancelled + "/approve", json::object(), owner).status,
        409);
}

TEST_F(Approval, RequestsExpireAfterThirtyMinutes) {
    const std::string cashier = srv.cashier_token(), owner = srv.owner_token();
    const std::string id = request(cashier);
    // The clock moves in seconds: 29 * 60 = 1740 is inside the limit of 1800, and the 61 added
    // next make 1801, just past it.
    srv.advance_clock(29 * 60);
    EXPECT_EQ(srv.get("/api/v1/pin-approval/" + id, cashier).body["status"], "pending");
    srv.advance_clock(61);
    EXPECT_EQ(srv.get("/api/v1/pin-approval/" + id, cashier).body["status"], "expired");
    // An expired request can no longer be approved, just like one already decided.
    EXPECT_EQ(srv.post("/api/v1/pin-approval/" + id + "/approve", json::object(), owner).status,
              409);

    // An approval left unused also runs out after thirty minutes.
    const std::string fresh = srv.cashier_token();
    // The first request has expired, so the second half needs a new one, approved before the clock
    // moves on.
    const std::string late = request(fresh);
    srv.post("/api/v1/pin-approval/" + late + "/approve", json::object(), srv.owner_token());
    // 30 * 60 + 1 = 1801 seconds, one past the limit; the approval was never consumed, so only its
    // age can make the answer false.
    srv.advance_clock(30 * 60 + 1);
    EXPECT_EQ(
        srv.post("/api/v1/pin-approval/consume-approved", {{"surface", "products.delete"}}, fresh)
            .body["approved"],
        false);
}

TEST_F(Approval, RequestsStayInsideTheirOrganisation) {
    const std::string id = request(srv.cashier_token());
    const std::string other = srv.register_org("Toko Lain", "owner@lain.test")["access_token"];
    // Another organisation gets a 404 and not a 403, so the reply does not tell that the id
    // exists.
    EXPECT_EQ(srv.get("/api/v1/pin-approval/" + id, other).status, 404);
    EXPECT_EQ(srv.post("/api/v1/pin-approval/" + id + "/approve", json::object(), other).status,
              404);
    // The list is checked too, since it takes no id and has to be limited by the caller's
    // organisation.
    EXPECT_EQ(srv.get("/api/v1/pin-approval", other).body["data"].size(), 0u);
    // Inside it, the people who decide see it.
    EXPECT_EQ(srv.get("/api/v1/pin-approval/" + id, srv.manager_token()).status, 200);
}

TEST_F(Approval, PinAndCodeAttemptsAreThrottledWithALockOut) {
    const std::string slug = srv.demo()["organization"]["slug"];
    const std::string good = pin_of("Cashier");
    // Five wrong PINs are each answered with a plain 422; the lock shows only from the sixth
    // attempt on.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            srv.post("/api/v1/auth/login/pin", {{"org_slug", slug}, {"pin", "000000"}}).status,
            422);
    const auto locked = srv.post("/api/v1/auth/login/pin", {{"org_slug", slug}, {"pin", good}});
    EXPECT_EQ(locked.status, 429) << "even the right PIN waits out the lock";
    EXPECT_TRUE(locked.body["error"].is_string());
    // 15 * 60 + 1 = 901 seconds, one past the fifteen minutes of the lock, after which the right
    // PIN works again.
    srv.advance_clock(15 * 60 + 1);
    EXPECT_EQ(srv.post("/api/v1/auth/login/pin", {{"org_slug", slug}, {"pin", good}}).status, 200);

    // The owner-PIN check is throttled per user.
    const std::string cashier = srv.cashier_token();
    // The replies are not checked here; the five failures only serve to lock the cashier's user.
    for (int i = 0; i < 5; ++i) srv.post("/api/v1/verify-owner-pin", {{"pin", "000000"}}, cashier);
    // The owner's PIN is right, so the 429 shows that the lock is tested before the PIN.
    EXPECT_EQ(srv.post("/api/v1/verify-owner-pin", {{"pin", pin_of("Owner")}}, cashier).status,
              429);
    // The same PIN works at once for the manager, so the cashier's failures count neither against
    // the organisation nor against the PIN.
    EXPECT_EQ(srv.post("/api/v1/verify-owner-pin", {{"pin", pin_of("Owner")}}, srv.manager_token())
                  .status,
              200);

    // Per address: failures spread over many accounts lock the address as well.
    srv.advance_clock(15 * 60 + 1);
    // Each of the 20 addresses fails once, so no account comes near five failures and only the
    // count for the shared network address can reach its limit.
    for (int i = 0; i < 20; ++i)
        srv.post("/api/v1/auth/login",
                 {{"email", "orang" + std::to_string(i) + "@x.test"}, {"password", "salah"}});
    const auto owner = srv.demo()["users"][0];
    // The owner's email and password are correct and this account has not failed before, so the
    // 429 can come only from the locked address.
    EXPECT_EQ(
        srv.post("/api/v1/auth/login", {{"email", owner["email"]}, {"password", owner["password"]}})
            .status,
        429);
}

}  // namespace
}  // namespace quilby::server::testing
