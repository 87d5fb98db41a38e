// Bad input at the HTTP level: the server answers a clear 4xx or closes, and stays up.
#include "harness.hpp"

namespace quilby::server::testing {
namespace {

// Cuts the read timeout to 300 ms so that tests of stalled clients finish quickly. The caller
// chooses test mode because one test needs it off.
ServerConfig short_timeouts(bool test_mode) {
    ServerConfig config = test_config();
    config.test_mode = test_mode;
    config.read_timeout = std::chrono::milliseconds(300);
    return config;
}

int status_of(const std::string& raw) {
    // "HTTP/1.1 413 Payload Too Large"
    if (raw.size() < 12 || raw.compare(0, 5, "HTTP/") != 0) return 0;
    return std::stoi(raw.substr(9, 3));
}

TEST(Robustness, BadRequestsGetAClear4xxAndTheServerStaysUp) {
    TestServer srv(short_timeouts(true));
    struct Case {
        const char* name;
        std::string bytes;
        int status;
    };
    // One byte over the limit: 10485760 + 1 = 10485761. The case only declares this length and
    // sends a single byte of body, so the 413 has to come from the header without waiting for the
    // rest.
    const std::string big = std::to_string(10 * 1024 * 1024 + 1);
    // The requests are raw bytes because an HTTP client would not send most of them: "zz" is
    // neither a chunk size nor a percent escape in hex. The 404 and 405 cases are well formed and
    // would leave an HTTP/1.1 connection open, so they ask for it to be closed.
    const std::vector<Case> cases = {
        {"body over 10 MiB",
         "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: " + big + "\r\n\r\n{",
         413},
        {"garbage request line", "HELLO\r\n\r\n", 400},
        {"broken chunked body",
         "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         400},
        {"bad percent escape", "GET /api/v1/%zz HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"unknown route", "GET /api/v1/tidak-ada HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         404},
        {"known path, other method",
         "DELETE /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 405},
        {"header too large",
         "GET /health HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(70 * 1024, 'a') + "\r\n\r\n",
         431},
    };
    for (const auto& c : cases) {
        const auto result = raw_exchange(srv.port(), c.bytes);
        EXPECT_EQ(status_of(result.data), c.status) << c.name << ": " << result.data.substr(0, 200);
        EXPECT_NE(result.data.find("\"error\""), std::string::npos) << c.name;
    }
    // An ordinary request on a new connection shows that none of the cases took the server down.
    EXPECT_EQ(srv.get("/health").status, 200);
}

TEST(Robustness, JsonNestedPastTheLimitIsRefusedOnEveryRoute) {
    TestServer srv;
    const std::string owner = srv.owner_token();
    // Push bodies name a device, so one is registered first and its id is reused in every push
    // below.
    const auto reg = srv.post("/api/v1/sync/register", {{"device_name", "kasir"}}, owner);
    ASSERT_EQ(reg.status, 201) << reg.raw;
    const std::string device = reg.body["device_id"];
    // Builds balanced arrays as text: nested(2) is "[[]]".
    const auto nested = [](size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    // The body is pasted together as text, so `change_data` goes in unescaped: the caller decides
    // whether it is an array or a quoted JSON text.
    const auto push_of = [&](const std::string& change_data) {
        return R"({"device_id":")" + device +
               R"(","changes":[{"table_name":"transactions","record_id":"t1",)"
               R"("operation":"insert","hlc_timestamp":1,"change_data":)" +
               change_data + "}]}";
    };
    // The object around the value counts as a level: 63 arrays inside it make 64, which is read
    // and then fails as a sign-in with 422, while 64 arrays make 65 and get 400. Brackets inside a
    // text are normally free, yet a push whose change data is such a text is refused, so the limit
    // holds for that inner JSON too.
    struct Case {
        const char* name;
        std::string target, body;
        bool signed_in;
        int status;
    };
    // 100,000 levels is what took the process down; the limit is 64.
    const std::vector<Case> cases = {
        {"push, change data nested", "/api/v1/sync/push", push_of(nested(100000)), true, 400},
        {"push, change text nested", "/api/v1/sync/push", push_of(json(nested(100000)).dump()),
         true, 400},
        {"sign-in", "/api/v1/auth/login", R"({"email":)" + nested(100000) + "}", false, 400},
        {"new sale", "/api/v1/transactions", R"({"notes":)" + nested(100000) + "}", true, 400},
        {"64 levels are read as usual", "/api/v1/auth/login", R"({"x":)" + nested(63) + "}", false,
         422},
        {"65 are not", "/api/v1/auth/login", R"({"x":)" + nested(64) + "}", false, 400},
        {"brackets inside texts do not count", "/api/v1/auth/login",
         R"({"x":)" + json(nested(100000)).dump() + "}", false, 422},
    };
    for (const auto& c : cases) {
        // post_text sends the body as written. The sign-in cases go out with an empty token, the
        // others as the owner.
        const auto a = srv.post_text(c.target, c.body, c.signed_in ? owner : "");
        EXPECT_EQ(a.status, c.status) << c.name << ": " << a.raw.substr(0, 200);
        EXPECT_TRUE(a.body.contains("error")) << c.name;
    }
    EXPECT_EQ(srv.get("/health").status, 200);
    // The device registered at the start can still push, so the refused bodies harmed neither the
    // process nor its registration.
    EXPECT_EQ(
        srv.post("/api/v1/sync/push", {{"device_id", device}, {"changes", json::array()}}, owner)
            .status,
        200);
}

TEST(Robustness, ASlowClientIsClosedAfterTheReadTimeout) {
    TestServer srv(short_timeouts(true));
    // The blank line that ends the headers is missing, so the request never completes. The server
    // gives up after 300 ms, well inside the 3 seconds waited here.
    const auto result = raw_exchange(srv.port(), "GET /health HTTP/1.1\r\nHost: x\r\n", 3000);
    EXPECT_TRUE(result.closed);
    // The connection is dropped without any answer, not even an error status.
    EXPECT_TRUE(result.data.empty());
    EXPECT_EQ(srv.get("/health").status, 200);
}

TEST(Robustness, KeepAliveServesManyRequestsOnOneConnection) {
    TestServer srv;
    std::string bytes;
    // The requests are joined into one string, so the later ones do not wait for earlier answers.
    // Only the last asks for a close, which ends the exchange.
    for (int i = 0; i < 3; ++i) bytes += "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
    bytes += "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const auto result = raw_exchange(srv.port(), bytes);
    size_t answers = 0;
    // Each find starts one past the previous match, so an answer is counted once; three plain
    // requests and the closing one make four.
    for (size_t pos = 0; (pos = result.data.find("HTTP/1.1 200", pos)) != std::string::npos; ++pos)
        ++answers;
    EXPECT_EQ(answers, 4u);
    EXPECT_TRUE(result.closed);
}

TEST(Robustness, TestControlsExistOnlyInTestMode) {
    TestServer srv(short_timeouts(false));
    // The router's own 404, not a control answering "not found" for an unknown id.
    const json no_route = {{"error", "Rute tidak ditemukan"}};
    // The clock is also read with GET, as the loop below only posts.
    EXPECT_EQ(srv.get("/api/v1/test/clock").body, no_route);
    // One control of each family.
    const std::pair<const char*, json> controls[] = {
        {"/api/v1/test/clock/advance", {{"seconds", 60}}},
        {"/api/v1/test/otp/config", {{"enabled", true}}},
        {"/api/v1/test/otp/x/verify", json::object()},
        {"/api/v1/test/gateway/x/status", {{"status", "PAID"}}},
        {"/api/v1/test/realtime/publish", {{"event", {{"type", "x"}}}}},
        {"/api/v1/test/wfm/notifications", json::object()},
        {"/api/v1/test/wfm/shift-swaps", json::object()},
    };
    for (const auto& [path, body] : controls) {
        const auto answer = srv.post(path, body);
        EXPECT_EQ(answer.status, 404) << path;
        EXPECT_EQ(answer.body, no_route) << path;
    }
}

TEST(Robustness, CorsAdmitsTheProgramsOriginOnly) {
    TestServer srv;
    // The preflight carries no token although the route concerns a signed-in user: browsers send
    // none with it, so it must be answered before any sign-in check.
    const auto pre = srv.request(bhttp::verb::options, "/api/v1/users/me", std::nullopt,
                                 {{"Origin", "quilby://localhost"},
                                  {"Access-Control-Request-Method", "GET"},
                                  {"Access-Control-Request-Headers", "authorization,x-org-id"}});
    EXPECT_EQ(pre.status, 204);
    EXPECT_EQ(pre.headers["Access-Control-Allow-Origin"], "quilby://localhost");
    const std::string allowed(pre.headers["Access-Control-Allow-Headers"]);
    // X-Outlet-ID and Content-Type were not asked for in the preflight, so finding them shows that
    // the answer is more than an echo of the request.
    for (const char* h : {"Authorization", "X-Org-ID", "X-Outlet-ID", "Content-Type"})
        EXPECT_NE(allowed.find(h), std::string::npos) << h;
    const auto get = srv.get("/health", {}, {{"Origin", "http://localhost:5173"}});
    EXPECT_EQ(get.headers["Access-Control-Allow-Origin"], "http://localhost:5173");
    // Without this header, a script from another origin could not read the file name that comes
    // with a download.
    EXPECT_EQ(get.headers["Access-Control-Expose-Headers"], "Content-Disposition");

    const auto foreign = srv.request(
        bhttp::verb::options, "/api/v1/users/me", std::nullopt,
        {{"Origin", "https://jahat.example"}, {"Access-Control-Request-Method", "GET"}});
    EXPECT_EQ(foreign.status, 403);
    EXPECT_EQ(foreign.headers.count("Access-Control-Allow-Origin"), 0u);
    // The host merely begins with "localhost", so comparing only the start of the origin would let
    // it in. The missing header is what makes a browser withhold the answer from the page.
    EXPECT_EQ(srv.get("/health", {}, {{"Origin", "http://localhost.jahat.example"}})
                  .headers.count("Access-Control-Allow-Origin"),
              0u);
}

}  // namespace
}  // namespace quilby::server::testing
