// The owner PIN as the settings page keeps it: set, changed and removed by the Owner, each
// change checked against the current PIN under the PIN throttle.
#include "server/harness.hpp"

namespace quilby::server::testing {
namespace {

// Walks the owner PIN through its HTTP endpoints on a server built anew for each test. Changes are
// sent with the owner's token, while approval is tried with the cashier's, so a PIN is judged by
// what it lets someone else do. Both strings are read from the server as they are initialised, so
// the server must be declared before them. Within a test the requests build on each other: each
// one relies on the PIN, or the spent tries, that the one before left behind.
class OwnerPin : public ::testing::Test {
  protected:
    TestServer srv;
    std::string owner = srv.owner_token();
    std::string security = srv.demo()["organization"]["security_pin"];

    int verify(const std::string& pin) {
        return srv.post("/api/v1/verify-owner-pin", {{"pin", pin}}, srv.cashier_token()).status;
    }
    json status() { return srv.get("/api/v1/owner-pin-status", owner).body; }
};

TEST_F(OwnerPin, SetChangeAndRemoveTheOrganisationsPin) {
    EXPECT_EQ(status()["owner_pin_set"], true);
    EXPECT_EQ(srv.post("/api/v1/owner-pin/set", {{"pin", "111111"}}, owner).status, 409)
        << "set while a PIN exists";

    const auto wrong_old =
        srv.post("/api/v1/owner-pin/change", {{"old_pin", "000000"}, {"new_pin", "424242"}}, owner);
    EXPECT_EQ(wrong_old.status, 422);
    EXPECT_EQ(wrong_old.body["error"], "PIN salah");
    ASSERT_EQ(
        srv.post("/api/v1/owner-pin/change", {{"old_pin", security}, {"new_pin", "424242"}}, owner)
            .status,
        200);
    EXPECT_EQ(verify("424242"), 200);
    EXPECT_EQ(verify(security), 422) << "the old PIN no longer approves";

    // The PIN in force before the change is refused here too, so the change reached removal as
    // well as approval.
    EXPECT_EQ(srv.post("/api/v1/owner-pin/remove", {{"pin", security}}, owner).status, 422);
    ASSERT_EQ(srv.post("/api/v1/owner-pin/remove", {{"pin", "424242"}}, owner).status, 200);
    EXPECT_EQ(status()["owner_pin_set"], false);
    // The owner's and manager's own PINs still approve, so the gate still asks for a PIN.
    EXPECT_EQ(status()["has_pin"], true);
    EXPECT_EQ(verify("424242"), 422);
    // With no PIN left, removal answers 409 rather than 422: nothing exists to compare with, just
    // as set answered 409 while one existed.
    EXPECT_EQ(srv.post("/api/v1/owner-pin/remove", {{"pin", "424242"}}, owner).status, 409);

    // One digit short, one too many, a letter inside, and empty. Any status from 400 up will do.
    // The set that follows also shows that none of these was stored, since it would answer 409 if
    // a PIN existed.
    for (const std::string bad : {"12345", "1234567", "12a456", ""})
        EXPECT_GE(srv.post("/api/v1/owner-pin/set", {{"pin", bad}}, owner).status, 400) << bad;
    ASSERT_EQ(srv.post("/api/v1/owner-pin/set", {{"pin", "975310"}}, owner).status, 200);
    EXPECT_EQ(verify("975310"), 200);
}

TEST_F(OwnerPin, OnlyTheOwnerAndTriesAreThrottled) {
    for (const std::string& token : {srv.manager_token(), srv.cashier_token()}) {
        // The PIN sent is the right one, so only the caller's role can explain the 403.
        EXPECT_EQ(srv.post("/api/v1/owner-pin/remove", {{"pin", security}}, token).status, 403);
        EXPECT_EQ(srv.post("/api/v1/owner-pin/change",
                           {{"old_pin", security}, {"new_pin", "424242"}}, token)
                      .status,
                  403);
    }
    int got = 0;
    // Stops at the first 429 and gives up after 20 tries, so the test needs a lock to come but
    // does not fix after how many tries.
    for (int i = 0; i < 20 && got != 429; ++i)
        got = srv.post("/api/v1/owner-pin/remove", {{"pin", "000000"}}, owner).status;
    EXPECT_EQ(got, 429);
    EXPECT_EQ(srv.post("/api/v1/owner-pin/remove", {{"pin", security}}, owner).status, 429)
        << "even the right PIN waits out the lock";
    EXPECT_EQ(srv.post("/api/v1/verify-owner-pin", {{"pin", security}}, owner).status, 429)
        << "one budget with the gate's own check";
    EXPECT_EQ(status()["owner_pin_set"], true) << "nothing was removed";
}

}  // namespace
}  // namespace quilby::server::testing
