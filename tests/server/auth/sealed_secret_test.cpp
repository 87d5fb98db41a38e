// Authenticator keys are stored sealed under a key file of the server's own, never in clear;
// keys left in clear by an older server are sealed at start and keep working.
#include <sys/stat.h>

#include "core/crypto.hpp"
#include "core/secret_box.hpp"
#include "core/totp.hpp"
#include "server/harness.hpp"
#include "support/support.hpp"

namespace quilby::server::testing {
namespace {

// Follows an authenticator key from the setup endpoint into its database column and back out
// through a two-factor sign-in. The fixture reads the column directly, because the API cannot show
// how the key is stored, and works out codes from the server's own clock. It takes the first demo
// user as its account, which the first test confirms is the Owner. The last test uses the sealing
// class alone, without a server.
class SealedSecret : public ::testing::Test {
  protected:
    TestServer srv;
    std::string owner_email = srv.demo()["users"][0]["email"];
    std::string owner_password = srv.demo()["users"][0]["password"];

    // Codes must come from the server's clock, not the machine's, or they would stop matching once
    // a test advances it.
    int64_t now_ms() { return srv.get("/api/v1/test/clock").body["now_ms"]; }
    std::string stored_secret(const std::string& email) {
        // The result has two layers: the outer one is empty when the read fails, the inner one
        // when no row matches. Either fails the expectation and yields an empty string; a NULL
        // column yields an empty string without failing.
        auto row = srv.server().services().store.read([&](Db& db) {
            return db.one("SELECT totp_secret FROM users WHERE email = ?", {email});
        });
        EXPECT_TRUE(row && *row);
        return (row && *row && !(*row)->null(0)) ? (*row)->text(0) : std::string();
    }
    // Sign-in with the code of `secret`; answers the final status.
    int sign_in_with(const std::string& secret) {
        // If the sign-in does not stop for a second factor, the missing token becomes an empty
        // string, so the verify request is refused instead of the lookup throwing.
        const auto first = srv.login(owner_email, owner_password);
        EXPECT_EQ(first["two_factor_required"], true) << first.dump();
        return srv
            .post("/api/v1/auth/2fa/verify", {{"pending_token", first.value("pending_token", "")},
                                              {"code", totp_code(secret, totp_step(now_ms()))}})
            .status;
    }
};

TEST_F(SealedSecret, TheKeyIsStoredSealedAndTheKeyFileIsTheServersAlone) {
    ASSERT_EQ(srv.demo()["users"][0]["role_name"], "Owner");
    const std::string token = srv.login(owner_email, owner_password)["access_token"];
    const std::string secret =
        srv.post("/api/v1/auth/2fa/setup", json::object(), token).body["secret"];
    const std::string stored = stored_secret(owner_email);
    EXPECT_TRUE(SecretBox::is_sealed(stored)) << stored;
    // The sealed form could still carry the key in readable text, so the key itself is searched
    // for as well.
    EXPECT_EQ(stored.find(secret), std::string::npos);
    ASSERT_EQ(srv.post("/api/v1/auth/2fa/enable",
                       {{"code", totp_code(secret, totp_step(now_ms()))}}, token)
                  .status,
              200);
    // Enabling has just taken the current code. A minute later the clock is in another time step,
    // so the sign-in offers a new one.
    srv.advance_clock(60);
    EXPECT_EQ(sign_in_with(secret), 200);

    struct stat st {};
    const std::string key_file = srv.server().services().config.secret_key_file;
    ASSERT_EQ(::stat(key_file.c_str(), &st), 0) << key_file;
    // The mask drops the file-type bits that stat also reports, leaving the permissions: read and
    // write for the owning account, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SealedSecret, AKeyLeftInClearIsSealedAtStartAndStillWorks) {
    const std::string secret = new_totp_secret();
    // Writes the row directly, past setup and enable, because those would seal the key. Only the
    // restart gives the server the chance to seal it.
    srv.sql("UPDATE users SET totp_secret = ?, totp_enabled = 1 WHERE email = ?",
            {{secret, owner_email}});
    srv.restart();
    const std::string stored = stored_secret(owner_email);
    EXPECT_TRUE(SecretBox::is_sealed(stored)) << stored;
    EXPECT_EQ(sign_in_with(secret), 200);
}

TEST(SecretBoxFile, SealsOpensAndRefusesWhatItDidNotSeal) {
    ASSERT_TRUE(crypto_init());
    const quilby::test::TempDir dir;
    // Nothing here creates the keys folder, so opening the box has to make the folder as well as
    // the file.
    const auto path = dir.path() / "keys" / "secret.key";
    auto box = SecretBox::open(path);
    ASSERT_TRUE(box) << box.error();
    const std::string sealed = box->seal("JBSWY3DPEHPK3PXP");
    EXPECT_NE(sealed, box->seal("JBSWY3DPEHPK3PXP")) << "a fresh nonce each time";
    EXPECT_EQ(box->unseal(sealed).value_or(""), "JBSWY3DPEHPK3PXP");
    // The same file opens to the same key.
    auto again = SecretBox::open(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->unseal(sealed).value_or(""), "JBSWY3DPEHPK3PXP");

    std::string damaged = sealed;
    // An 'A' becomes 'B' and any other character becomes 'A', so the text differs whatever was
    // there.
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(box->unseal(damaged));
    // Text that was never sealed is an error, not handed back as it came.
    EXPECT_FALSE(box->unseal("JBSWY3DPEHPK3PXP"));
    // A second path gets a key of its own, so a box cannot open what another box sealed.
    auto other = SecretBox::open(dir.path() / "other.key");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->unseal(sealed));

    quilby::test::write_text(dir.path() / "short.key", "abcdef\n");
    EXPECT_FALSE(SecretBox::open(dir.path() / "short.key"));
}

}  // namespace
}  // namespace quilby::server::testing
