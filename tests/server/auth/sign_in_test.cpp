// Sign-in in all its forms, refresh rotation and registration, over real HTTP.
#include <thread>

#include "accounting/chart.hpp"
#include "core/time_text.hpp"
#include "core/totp.hpp"
#include "server/harness.hpp"

namespace quilby::server::testing {
namespace {

// Exercises sign-in by password, PIN and second factor, then refresh, password change and
// registration, each test on a new server with the demo organisation. Most tests take tokens from
// one answer and spend them on a later request, since a token is proved good or dead only by using
// it. Time limits are tested by moving the server's clock, not by waiting. That clock also yields
// the authenticator codes, so both move together.
class SignIn : public ::testing::Test {
  protected:
    TestServer srv;
    const json& user(const std::string& role) {
        for (const auto& u : srv.demo()["users"])
            if (u["role_name"] == role) return u;
        // A role missing from the demo data ends the test here, as there is no user to return a
        // reference to.
        throw std::runtime_error(role);
    }
    std::string slug() { return srv.demo()["organization"]["slug"]; }
    int64_t now_ms() { return srv.get("/api/v1/test/clock").body["now_ms"]; }
};

TEST_F(SignIn, EmailLoginAnswersTokensAndTheUserThePagesRead) {
    const auto answer = srv.login(user("Owner")["email"], user("Owner")["password"]);
    ASSERT_TRUE(answer.contains("access_token"));
    ASSERT_TRUE(answer.contains("refresh_token"));
    const auto me = srv.get("/api/v1/users/me", answer["access_token"]);
    ASSERT_EQ(me.status, 200) << me.raw;
    EXPECT_EQ(me.body["id"], answer["user"]["id"]);
    EXPECT_EQ(me.body["role_name"], "Owner");
    EXPECT_TRUE(me.body["permissions"].is_array());
    EXPECT_EQ(me.body["enabled_modules"], json::array({"fnb"}));
    EXPECT_EQ(me.body["industry_type"], "fnb");
    EXPECT_EQ(me.body["org_slug"], slug());
}

TEST_F(SignIn, RefusedSignInsAreNever401) {
    const std::string email = user("Owner")["email"];
    struct Case {
        const char* name;
        std::string path;
        // The body is kept as raw text, so a case can send broken JSON or a value of the wrong
        // type.
        std::string body;
        int status;
    };
    // The status follows the kind of fault. A body that cannot be parsed, is not an object or
    // holds a wrong type gets 400; a readable one that is refused gets 422. So the PIN "12ab" is
    // text and answers 422, while 112233 sent as a number answers 400. A missing field counts as
    // 422. The refresh token is the one case here that expects 401.
    const std::vector<Case> cases = {
        {"wrong password", "/api/v1/auth/login",
         json{{"email", email}, {"password", "salah-sekali"}}.dump(), 422},
        {"unknown e-mail", "/api/v1/auth/login",
         json{{"email", "nobody@x.test"}, {"password", "x"}}.dump(), 422},
        {"missing password", "/api/v1/auth/login", json{{"email", email}}.dump(), 422},
        {"e-mail not text", "/api/v1/auth/login", json{{"email", 42}, {"password", "x"}}.dump(),
         400},
        {"malformed JSON", "/api/v1/auth/login", "{\"email\": ", 400},
        {"body is a list", "/api/v1/auth/login", "[1,2]", 400},
        {"wrong PIN", "/api/v1/auth/login/pin",
         json{{"org_slug", slug()}, {"pin", "000000"}}.dump(), 422},
        {"unknown organisation", "/api/v1/auth/login/pin",
         json{{"org_slug", "tidak-ada"}, {"pin", "112233"}}.dump(), 422},
        {"PIN not six digits", "/api/v1/auth/login/pin",
         json{{"org_slug", slug()}, {"pin", "12ab"}}.dump(), 422},
        {"PIN as number", "/api/v1/auth/login/pin",
         json{{"org_slug", slug()}, {"pin", 112233}}.dump(), 400},
        {"unknown pending token", "/api/v1/auth/2fa/verify",
         json{{"pending_token", "abc"}, {"code", "123456"}}.dump(), 422},
        {"unknown refresh token", "/api/v1/auth/refresh", json{{"refresh_token", "abc"}}.dump(),
         401},
    };
    for (const auto& c : cases) {
        // Each case opens its own blocking connection, which closes at the end of the loop body,
        // so a case cannot disturb the next.
        net::io_context ioc;
        beast::tcp_stream stream(ioc);
        stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), srv.port()));
        // The 11 stands for HTTP/1.1.
        bhttp::request<bhttp::string_body> req{bhttp::verb::post, c.path, 11};
        req.set(bhttp::field::host, "127.0.0.1");
        req.body() = c.body;
        // Sets Content-Length from the body, so it must come after the body is assigned; otherwise
        // the server could not tell where the request ends.
        req.prepare_payload();
        bhttp::write(stream, req);
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        bhttp::read(stream, buffer, res);
        EXPECT_EQ(res.result_int(), c.status) << c.name << ": " << res.body();
        // With exceptions off, text that is not JSON parses to a discarded value. That is not an
        // object, so the check below fails before it looks up the error member.
        const auto body = json::parse(res.body(), nullptr, false);
        EXPECT_TRUE(body.is_object() && body["error"].is_string()) << c.name;
    }
}

TEST_F(SignIn, PinLoginSignsInTheUserWithThatPin) {
    for (const char* role : {"Cashier", "Manager"}) {
        const auto answer = srv.login_pin(slug(), user(role)["pin"]);
        EXPECT_EQ(answer["user"]["role_name"], role);
        EXPECT_EQ(srv.get("/api/v1/users/me", answer["access_token"]).status, 200);
    }
    // The organisation code is matched without regard to case, as the page lower-cases it.
    EXPECT_EQ(srv.post("/api/v1/auth/login/pin",
                       {{"org_slug", "KOPI-SENJA"}, {"pin", user("Cashier")["pin"]}})
                  .status,
              200);
}

TEST_F(SignIn, SecondFactorWithTotpAndSingleUseRecoveryCodes) {
    const std::string email = user("Owner")["email"], password = user("Owner")["password"];
    const std::string token = srv.login(email, password)["access_token"];
    const auto setup = srv.post("/api/v1/auth/2fa/setup", json::object(), token);
    ASSERT_EQ(setup.status, 200) << setup.raw;
    const std::string secret = setup.body["secret"];
    // The link for the authenticator carries the same key as the separate field, so scanning and
    // typing it in give the same codes.
    EXPECT_NE(setup.body["otpauth_url"].get<std::string>().find("secret=" + secret),
              std::string::npos);
    // A wrong code does not spoil the setup: the same key is enabled by the next request.
    EXPECT_EQ(srv.post("/api/v1/auth/2fa/enable", {{"code", "000000"}}, token).status, 422);
    const auto enabled = srv.post("/api/v1/auth/2fa/enable",
                                  {{"code", totp_code(secret, totp_step(now_ms()))}}, token);
    ASSERT_EQ(enabled.status, 200) << enabled.raw;
    const auto codes = enabled.body["recovery_codes"];
    ASSERT_EQ(codes.size(), 10u);

    // Signs in with the password again for each new pending token, because a successful verify
    // uses the token up. No access token may appear before the second factor is given.
    auto pending = [&] {
        const auto first = srv.login(email, password);
        EXPECT_EQ(first["two_factor_required"], true);
        EXPECT_FALSE(first.contains("access_token"));
        return first.value("pending_token", "");
    };
    // A code of the next step (the authenticator a little ahead) is accepted: ±1 step.
    std::string p = pending();
    // A wrong code leaves the pending token usable; the same one succeeds just below.
    EXPECT_EQ(
        srv.post("/api/v1/auth/2fa/verify", {{"pending_token", p}, {"code", "999999"}}).status,
        422);
    // Taking the next step also avoids repeating the code that enabling used. If that was the code
    // of step 100, this is the one of step 101.
    const std::string code = totp_code(secret, totp_step(now_ms()) + 1);
    const auto ok = srv.post("/api/v1/auth/2fa/verify", {{"pending_token", p}, {"code", code}});
    ASSERT_EQ(ok.status, 200) << ok.raw;
    EXPECT_EQ(srv.get("/api/v1/users/me", ok.body["access_token"]).status, 200);
    // The pending token is used up, and the same code does not work twice.
    EXPECT_EQ(srv.post("/api/v1/auth/2fa/verify", {{"pending_token", p}, {"code", code}}).status,
              422);
    // A new pending token is used here, so only the repeated code can be the reason for the
    // refusal.
    EXPECT_EQ(
        srv.post("/api/v1/auth/2fa/verify", {{"pending_token", pending()}, {"code", code}}).status,
        422);

    // A recovery code, typed in upper case, works once.
    std::string recovery = codes[0];
    std::transform(recovery.begin(), recovery.end(), recovery.begin(), ::toupper);
    EXPECT_EQ(
        srv.post("/api/v1/auth/2fa/verify", {{"pending_token", pending()}, {"code", recovery}})
            .status,
        200);
    EXPECT_EQ(
        srv.post("/api/v1/auth/2fa/verify", {{"pending_token", pending()}, {"code", recovery}})
            .status,
        422);

    // The pending token lasts five minutes.
    p = pending();
    // That is 301 seconds, one past the limit. The recovery code sent with it has not been used
    // before, so only the token's age can refuse it.
    srv.advance_clock(5 * 60 + 1);
    const auto late =
        srv.post("/api/v1/auth/2fa/verify", {{"pending_token", p}, {"code", codes[1]}});
    EXPECT_EQ(late.status, 422) << late.raw;
}

TEST_F(SignIn, RefreshRotatesWithAGraceWindowForParallelRefreshes) {
    const auto first = srv.login(user("Manager")["email"], user("Manager")["password"]);
    const std::string old_refresh = first["refresh_token"];

    // Parallel refreshes with the same token all succeed, each with a working pair.
    std::vector<Answer> answers(4);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the vector has its full size beforehand, so the
    // references stay valid and no lock is needed.
    for (auto& a : answers)
        threads.emplace_back([&] {
            a = srv.post("/api/v1/auth/refresh", {{"refresh_token", old_refresh}});
        });
    // The answers may be read only after all threads have finished.
    for (auto& t : threads) t.join();
    for (const auto& a : answers) {
        ASSERT_EQ(a.status, 200) << a.raw;
        EXPECT_NE(a.body["refresh_token"], old_refresh);
        EXPECT_EQ(srv.get("/api/v1/users/me", a.body["access_token"]).status, 200);
    }
    // One rotated pair is kept to show that a replay of the old token also ends what was issued
    // from it.
    const std::string rotated_access = answers[0].body["access_token"];
    const std::string rotated_refresh = answers[0].body["refresh_token"];

    // After the grace window the old token is a replay: refused, and the session ends.
    srv.advance_clock(31);
    EXPECT_EQ(srv.post("/api/v1/auth/refresh", {{"refresh_token", old_refresh}}).status, 401);
    EXPECT_EQ(srv.get("/api/v1/users/me", rotated_access).status, 401);
    EXPECT_EQ(srv.post("/api/v1/auth/refresh", {{"refresh_token", rotated_refresh}}).status, 401);
}

TEST_F(SignIn, AccessTokensExpireAndRefreshTokensRenewThem) {
    const auto first = srv.login(user("Cashier")["email"], user("Cashier")["password"]);
    // One second past the hour: the access token has run out, while the refresh token from the
    // same sign-in still works.
    srv.advance_clock(60 * 60 + 1);
    EXPECT_EQ(srv.get("/api/v1/users/me", first["access_token"]).status, 401);
    const auto renewed =
        srv.post("/api/v1/auth/refresh", {{"refresh_token", first["refresh_token"]}});
    ASSERT_EQ(renewed.status, 200) << renewed.raw;
    EXPECT_EQ(srv.get("/api/v1/users/me", renewed.body["access_token"]).status, 200);
}

TEST_F(SignIn, PasswordChangeChecksTheOldOneAndEndsOtherSessions) {
    const std::string email = user("Cashier")["email"], password = user("Cashier")["password"];
    // Two sign-ins of the same user give two sessions: one makes the change, the other shows what
    // happens to the rest.
    const std::string here = srv.login(email, password)["access_token"];
    const std::string elsewhere = srv.login(email, password)["access_token"];
    EXPECT_EQ(srv.put("/api/v1/users/me/password",
                      {{"current_password", "salah-sekali"}, {"new_password", "baru-12345"}}, here)
                  .status,
              422);
    // The current password is right this time, so the refusal is about the new one, which has only
    // six letters. Neither refused request changes anything, since the next one still gives the
    // original as current.
    EXPECT_EQ(srv.put("/api/v1/users/me/password",
                      {{"current_password", password}, {"new_password", "pendek"}}, here)
                  .status,
              422);
    ASSERT_EQ(srv.put("/api/v1/users/me/password",
                      {{"current_password", password}, {"new_password", "baru-12345"}}, here)
                  .status,
              200);
    EXPECT_EQ(srv.get("/api/v1/users/me", here).status, 200);
    EXPECT_EQ(srv.get("/api/v1/users/me", elsewhere).status, 401);
    EXPECT_EQ(srv.post("/api/v1/auth/login", {{"email", email}, {"password", password}}).status,
              422);
    EXPECT_EQ(srv.post("/api/v1/auth/login", {{"email", email}, {"password", "baru-12345"}}).status,
              200);
}

TEST_F(SignIn, OwnPinCheckAnswersValidOrAnError) {
    const std::string token = srv.cashier_token();
    const auto good =
        srv.post("/api/v1/users/me/verify-pin", {{"pin", user("Cashier")["pin"]}}, token);
    EXPECT_EQ(good.status, 200);
    EXPECT_EQ(good.body["valid"], true);
    const auto bad = srv.post("/api/v1/users/me/verify-pin", {{"pin", "999999"}}, token);
    EXPECT_EQ(bad.status, 422);
    // The refusal carries both the flag and an error text, so a page can read either.
    EXPECT_EQ(bad.body["valid"], false);
    EXPECT_TRUE(bad.body.contains("error"));
}

TEST_F(SignIn, RegistrationCreatesAnOrganisationWithAUniqueCode) {
    // The same name is registered twice with different e-mails. The code is the name in lower case
    // with hyphens for spaces, and the second organisation gets "-2" added because the first
    // already holds it.
    const auto cafe = srv.register_org("Warung Kopi Baru", "a@baru.test", "fnb");
    EXPECT_EQ(cafe["user"]["enabled_modules"], json::array({"fnb"}));
    EXPECT_EQ(cafe["user"]["role_name"], "Owner");
    const auto shop = srv.register_org("Warung Kopi Baru", "b@baru.test", "retail");
    EXPECT_EQ(shop["user"]["enabled_modules"], json::array());
    EXPECT_EQ(cafe["org_slug"], "warung-kopi-baru");
    EXPECT_EQ(shop["org_slug"], "warung-kopi-baru-2");
    const auto outlets = srv.get("/api/v1/outlets", shop["access_token"]);
    // Registration also creates the first outlet, so a new organisation has exactly one.
    ASSERT_EQ(outlets.body["data"].size(), 1u);
    EXPECT_EQ(outlets.body["org_slug"], "warung-kopi-baru-2");
    // The books start with the system chart, which devices download with the rest.
    const auto chart =
        srv.get("/api/v1/sync/snapshot/chart_of_accounts", shop["access_token"]).body["data"];
    // The size is checked first, because the loop below would pass on an empty chart.
    ASSERT_EQ(chart.size(), system_chart().size());
    for (const auto& account : chart) EXPECT_EQ(account["is_system"], 1) << account["code"];

    // The name is new and the e-mail differs from the first registration only in its capital A, so
    // the 409 shows that e-mails are compared without regard to case.
    json again{{"organization_name", "Lain"},
               {"owner_name", "X"},
               {"email", "A@baru.test"},
               {"password", "rahasia-panjang"},
               {"outlet_name", "Pusat"}};
    EXPECT_EQ(srv.post("/api/v1/auth/register", again).status, 409);
    // From here each request repairs the fault before it and brings in one new one: first a
    // password of seven characters, then an unknown industry. Each 422 thus has a single cause.
    again["email"] = "c@baru.test";
    again["password"] = "1234567";
    EXPECT_EQ(srv.post("/api/v1/auth/register", again).status, 422);
    again["password"] = "rahasia-panjang";
    again["industry_type"] = "kapal";
    EXPECT_EQ(srv.post("/api/v1/auth/register", again).status, 422);
}

TEST_F(SignIn, RegistrationWithWhatsAppCheckNeedsAVerifiedChallenge) {
    EXPECT_EQ(srv.get("/api/v1/auth/otp/config").body["enabled"], false);
    // The check is off on a new server and has to be switched on by the test control, or
    // registration would not ask for a challenge.
    ASSERT_EQ(srv.post("/api/v1/test/otp/config", {{"enabled", true}}).status, 200);
    EXPECT_EQ(srv.get("/api/v1/auth/otp/config").body["enabled"], true);

    json reg{{"organization_name", "Toko Dua"}, {"owner_name", "Dua"},
             {"email", "dua@toko.test"},        {"password", "rahasia-panjang"},
             {"outlet_name", "Pusat"},          {"phone", "081234567890"}};
    // Everything but the challenge is given, so its absence alone is refused.
    EXPECT_EQ(srv.post("/api/v1/auth/register", reg).status, 422);

    const auto start =
        srv.post("/api/v1/auth/otp/start", {{"phone", "081234567890"}, {"device_hash", "dev-1"}});
    ASSERT_EQ(start.status, 200) << start.raw;
    EXPECT_EQ(start.body["code"].get<std::string>().size(), 6u);
    // The lifetime in seconds, which the jump of 301 at the end of the test just exceeds.
    EXPECT_EQ(start.body["expires_in"], 300);
    const std::string id = start.body["challenge_id"];
    EXPECT_EQ(srv.get("/api/v1/auth/otp/status?id=" + id).body["status"], "pending");
    reg["otp_challenge_id"] = id;
    EXPECT_EQ(srv.post("/api/v1/auth/register", reg).status, 422);  // not verified yet

    ASSERT_EQ(srv.post("/api/v1/test/otp/" + id + "/verify", json::object()).status, 200);
    const auto status = srv.get("/api/v1/auth/otp/status?id=" + id);
    EXPECT_EQ(status.body["status"], "verified");
    // The number comes back in international form: the leading 0 of 081234567890 is replaced by
    // 62.
    EXPECT_EQ(status.body["phone"], "6281234567890");
    // The same body was refused while the challenge was pending. That refusal used up neither the
    // challenge nor the e-mail, so it succeeds now.
    EXPECT_EQ(srv.post("/api/v1/auth/register", reg).status, 201);
    // A new e-mail rules out a conflict with the account just made, leaving the spent challenge as
    // the reason.
    reg["email"] = "tiga@toko.test";
    EXPECT_EQ(srv.post("/api/v1/auth/register", reg).status, 422) << "a challenge is used once";

    // Expiry: by the control, and by the clock.
    const std::string a =
        srv.post("/api/v1/auth/otp/start", {{"phone", "081200000001"}}).body["challenge_id"];
    srv.post("/api/v1/test/otp/" + a + "/expire", json::object());
    EXPECT_EQ(srv.get("/api/v1/auth/otp/status?id=" + a).body["status"], "expired");
    // The first challenge has already expired, so the clock needs a new one to act on.
    const std::string b =
        srv.post("/api/v1/auth/otp/start", {{"phone", "081200000002"}}).body["challenge_id"];
    srv.advance_clock(301);
    EXPECT_EQ(srv.get("/api/v1/auth/otp/status?id=" + b).body["status"], "expired");
}

}  // namespace
}  // namespace quilby::server::testing
