// Limits on typed secrets over real HTTP: tries running side by side cannot outrun them, a
// restart keeps them, and one till's wrong PINs lock only that till.
#include <atomic>
#include <thread>

#include "server/harness.hpp"

namespace quilby::server::testing {
namespace {

ServerConfig busy_config() {
    ServerConfig config = test_config();
    config.threads = 8;
    return config;
}

class Throttling : public ::testing::Test {
  protected:
    TestServer srv{busy_config()};
    std::string slug = srv.demo()["organization"]["slug"];
    std::string good = pin_of("Cashier");

    std::string pin_of(const std::string& role) {
        for (const auto& u : srv.demo()["users"])
            if (u["role_name"] == role) return u["pin"];
        return {};
    }
    json pin_body(const std::string& pin, const std::string& device = {}) {
        json body = {{"org_slug", slug}, {"pin", pin}};
        if (!device.empty()) body["device_hash"] = device;
        return body;
    }
    int pin_login(const std::string& pin, const std::string& device = {},
                  const std::string& from = "127.0.0.1") {
        return srv.post_from(from, "/api/v1/auth/login/pin", pin_body(pin, device)).status;
    }
};

TEST_F(Throttling, WrongPinsSentAtOnceAreCheckedNoMoreThanTheLimit) {
    // 40 guesses from 16 threads: 5 are checked (422), every other waits out the lock (429).
    std::atomic<int> checked = 0, refused = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            for (int i = t; i < 40; i += 16) {
                const int status = pin_login(std::to_string(100000 + i));
                (status == 422 ? checked : refused) += 1;
                EXPECT_TRUE(status == 422 || status == 429) << status;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(checked, 5);
    EXPECT_EQ(refused, 35);

    // The owner-PIN check of a signed-in user holds the same way.
    const std::string cashier =
        srv.login("kasir@kopisenja.test", "senja-kasir-2024")["access_token"];
    checked = 0;
    threads.clear();
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&] {
            const auto a = srv.post("/api/v1/verify-owner-pin", {{"pin", "000000"}}, cashier);
            checked += a.status == 422;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(checked, 5);
}

TEST_F(Throttling, ALockOutOutlastsARestart) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pin_login("000000"), 422);
    EXPECT_EQ(pin_login(good), 429);
    srv.restart();
    EXPECT_EQ(pin_login(good), 429) << "the restart forgot the lock-out";
    srv.advance_clock(15 * 60 + 1);
    EXPECT_EQ(pin_login(good), 200);
}

TEST_F(Throttling, OneTillsWrongPinsLockOnlyThatTill) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pin_login("000000", "till-a"), 422);
    struct Case {
        const char* who;
        std::string device, from;
        int status;
    };
    const std::vector<Case> cases = {
        {"the till that guessed", "till-a", "127.0.0.1", 429},
        {"another till at the same place", "till-b", "127.0.0.1", 200},
        {"a till elsewhere that names no installation", "", "127.0.0.2", 200},
    };
    for (const auto& c : cases) EXPECT_EQ(pin_login(good, c.device, c.from), c.status) << c.who;

    // Many places guessing together reach the organisation's limit, which then holds for all.
    for (int place = 3; place < 13; ++place)
        for (int i = 0; i < 5; ++i) pin_login("000000", "", "127.0.0." + std::to_string(place));
    EXPECT_EQ(pin_login(good, "till-b"), 429);
    EXPECT_EQ(pin_login(good, "", "127.0.0.20"), 429);
}

}  // namespace
}  // namespace quilby::server::testing
