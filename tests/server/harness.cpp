/*
 * Starts a real server for a test and drives it as outside clients would. The HTTP helpers all end
 * in request_raw, which opens a fresh connection per call, so nothing carries over between
 * requests except what the server keeps. The token helpers look up a user in the seed settings
 * held in demo_, sign in over HTTP and hand back the access token. WsClient and raw_exchange take
 * a port instead of a TestServer, so they must be given the current port() after a restart. Their
 * waiting reads run an io_context for a limited time on the calling thread, so no handler runs
 * outside those calls.
 */
#include "harness.hpp"

#include <fstream>
#include <random>
#include <sstream>

#include "seed/seed.hpp"

namespace quilby::server::testing {

// Overwrites the host, port and db_path of the given config, so a test can vary the other settings
// but never these. Throws when the server does not start, and the destructor does not run then,
// since the object was never fully built.
TestServer::TestServer(ServerConfig config) {
    std::random_device rd;
    // Two random draws in the name keep test processes that run side by side out of each other's
    // directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("quilby-server-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    config.host = "127.0.0.1";
    // Port 0 lets the system pick a free port; the real number is known only from port() once the
    // server runs.
    config.port = 0;
    config.db_path = (dir_ / "server.db").string();
    auto settings = load_seed_settings(config.seed_file);
    if (settings) demo_ = *settings;
    // Copied before the move below, because restart() starts from this copy. It still holds port
    // 0, so each start asks for a new port.
    config_ = config;
    auto started = Server::start(std::move(config));
    if (!started) throw std::runtime_error("server did not start: " + started.error());
    server_ = std::move(*started);
}

void TestServer::restart() {
    // The old server must be gone before the new one opens the same database file. If the new
    // start fails, server_ stays null and port() and server() must not be called.
    server_.reset();
    auto started = Server::start(config_);
    if (!started) throw std::runtime_error("server did not start again: " + started.error());
    server_ = std::move(*started);
}

TestServer::~TestServer() {
    // The server goes first, so its database is no longer in use when the directory is deleted.
    // The error_code form of remove_all keeps a failed deletion from throwing out of the
    // destructor.
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

Answer TestServer::request(bhttp::verb method, const std::string& target,
                           const std::optional<json>& body, const Headers& headers) {
    if (body) return request_raw(method, target, body->dump(), "application/json", headers);
    return request_raw(method, target, std::nullopt, "", headers);
}

// Sends one HTTP/1.1 request and blocks until the whole response is read; no timeout is set here.
// Network errors throw, while an HTTP error status is an ordinary Answer.
Answer TestServer::request_raw(bhttp::verb method, const std::string& target,
                               const std::optional<std::string>& body,
                               const std::string& content_type, const Headers& headers,
                               const std::string& source) {
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    if (!source.empty()) {
        // A socket must be open before it can be bound, so this is done by hand ahead of connect.
        // Port 0 leaves the local port to the system and fixes only the source address.
        stream.socket().open(tcp::v4());
        stream.socket().bind(tcp::endpoint(net::ip::make_address(source), 0));
    }
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port()));
    bhttp::request<bhttp::string_body> req{method, target, 11};
    req.set(bhttp::field::host, "127.0.0.1");
    for (const auto& [name, value] : headers) req.set(name, value);
    if (body) {
        req.set(bhttp::field::content_type, content_type);
        req.body() = *body;
    }
    // Works out Content-Length from the body, so it has to come after the body is set.
    req.prepare_payload();
    bhttp::write(stream, req);
    beast::flat_buffer buffer;
    bhttp::response<bhttp::string_body> res;
    bhttp::read(stream, buffer, res);
    beast::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    Answer a;
    a.status = res.result_int();
    a.raw = res.body();
    // Parses without exceptions. A body that is empty or not JSON ends up as null in a.body, with
    // the received text still in a.raw for failure messages.
    a.body = json::parse(a.raw, nullptr, false);
    if (a.body.is_discarded()) a.body = nullptr;
    a.headers = res.base();
    return a;
}

namespace {
// An empty token adds no Authorization header, which is how an anonymous request is made; a given
// token replaces an Authorization entry already in the headers.
Headers with_token(Headers headers, const std::string& token) {
    if (!token.empty()) headers["Authorization"] = "Bearer " + token;
    return headers;
}
}  // namespace

Answer TestServer::get(const std::string& target, const std::string& token, Headers headers) {
    return request(bhttp::verb::get, target, std::nullopt, with_token(std::move(headers), token));
}
Answer TestServer::post(const std::string& target, const json& body, const std::string& token,
                        Headers headers) {
    return request(bhttp::verb::post, target, body, with_token(std::move(headers), token));
}
Answer TestServer::put(const std::string& target, const json& body, const std::string& token,
                       Headers headers) {
    return request(bhttp::verb::put, target, body, with_token(std::move(headers), token));
}
Answer TestServer::del(const std::string& target, const std::string& token, Headers headers) {
    return request(bhttp::verb::delete_, target, std::nullopt,
                   with_token(std::move(headers), token));
}

Answer TestServer::post_from(const std::string& source, const std::string& target, const json& body,
                             const std::string& token) {
    return request_raw(bhttp::verb::post, target, body.dump(), "application/json",
                       with_token({}, token), source);
}

Answer TestServer::post_text(const std::string& target, const std::string& text,
                             const std::string& token) {
    return request_raw(bhttp::verb::post, target, text, "application/json", with_token({}, token));
}

// EXPECT lets the test go on after a refusal, and ASSERT would not compile in a function that
// returns a value. The token helpers then yield "" if the refusal is a JSON object without
// access_token.
json TestServer::login(const std::string& email, const std::string& password) {
    const auto a = post("/api/v1/auth/login",
                        {{"email", email}, {"password", password}, {"client", "desktop"}});
    EXPECT_EQ(a.status, 200) << a.raw;
    return a.body;
}

json TestServer::login_pin(const std::string& slug, const std::string& pin) {
    const auto a = post("/api/v1/auth/login/pin", {{"org_slug", slug}, {"pin", pin}});
    EXPECT_EQ(a.status, 200) << a.raw;
    return a.body;
}

namespace {
// Returns a reference into demo, so it holds only as long as that JSON is neither changed nor
// destroyed.
const json& demo_user(const json& demo, const std::string& role) {
    for (const auto& u : demo["users"])
        if (u["role_name"] == role) return u;
    throw std::runtime_error("no demo " + role);
}
}  // namespace

std::string TestServer::owner_token() {
    const auto& u = demo_user(demo_, "Owner");
    return login(u["email"], u["password"]).value("access_token", "");
}
std::string TestServer::manager_token() {
    const auto& u = demo_user(demo_, "Manager");
    return login(u["email"], u["password"]).value("access_token", "");
}
std::string TestServer::cashier_token() {
    const auto& u = demo_user(demo_, "Cashier");
    return login(u["email"], u["password"]).value("access_token", "");
}

json TestServer::register_org(const std::string& name, const std::string& email,
                              const std::string& industry) {
    const auto a = post("/api/v1/auth/register", {{"organization_name", name},
                                                  {"industry_type", industry},
                                                  {"owner_name", "Pemilik " + name},
                                                  {"email", email},
                                                  {"password", "rahasia-panjang"},
                                                  {"outlet_name", "Cabang Utama"}});
    EXPECT_EQ(a.status, 201) << a.raw;
    return a.body;
}

// Stops at the first row that fails and throws with the statement in the message. The default rows
// hold one empty list, so a statement without parameters runs once; an empty vector would run
// nothing.
void TestServer::sql(const std::string& statement, const std::vector<SqlArgs>& rows) {
    auto done = server_->services().store.write([&](Db& db) -> Result<void> {
        for (const auto& args : rows)
            if (auto r = db.run(statement, args); !r) return fail(r.error());
        return {};
    });
    if (!done) throw std::runtime_error(statement + ": " + done.error());
}

// Signs in as the owner on every call. An unknown code marks the test as failed and returns an
// empty string, so the caller still continues.
std::string TestServer::outlet_id(const std::string& code) {
    const auto a = get("/api/v1/outlets", owner_token());
    for (const auto& o : a.body["data"])
        if (o["code"] == code) return o["id"];
    ADD_FAILURE() << "no outlet " << code;
    return {};
}

void TestServer::advance_clock(int64_t seconds) {
    const auto a = post("/api/v1/test/clock/advance", {{"seconds", seconds}});
    ASSERT_EQ(a.status, 200) << a.raw;
}

// Replaces an earlier stream, so one client can connect again. A refused handshake returns 0, but
// a failed TCP connect throws.
int WsClient::connect(uint16_t port, const std::string& token) {
    ws_ = std::make_unique<beast::websocket::stream<beast::tcp_stream>>(ioc_);
    beast::get_lowest_layer(*ws_).connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    beast::websocket::response_type res;
    beast::error_code ec;
    ws_->handshake(res, "127.0.0.1", "/api/v1/ws?token=" + token, ec);
    return ec ? 0 : 101;
}

void WsClient::send(const json& message) { ws_->write(net::buffer(message.dump())); }

// The read handler writes to locals of this call, so it must have finished before the function
// returns. After a timeout the socket is closed, and the client needs connect() before further
// use.
std::optional<json> WsClient::next(int wait_ms) {
    beast::flat_buffer buffer;
    std::optional<json> out;
    bool done = false;
    ws_->async_read(buffer, [&](beast::error_code ec, size_t) {
        done = true;
        if (!ec) out = json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
    });
    // An io_context that ran out of work stays stopped, and run_for would return at once without
    // this.
    ioc_.restart();
    ioc_.run_for(std::chrono::milliseconds(wait_ms));
    if (!done) {
        // Nothing came: drop the connection so the pending read ends.
        beast::get_lowest_layer(*ws_).socket().close();
        // Runs the aborted handler now, while buffer, out and done still exist.
        ioc_.restart();
        ioc_.run_for(std::chrono::milliseconds(500));
    }
    return out;
}

// Frames of other types are consumed and lost. The wait counts per frame and at most 20 are read,
// so the default can take up to 20 x 3000 ms = 60 s.
std::optional<json> WsClient::next_of(const std::string& type, int wait_ms) {
    for (int i = 0; i < 20; ++i) {
        auto frame = next(wait_ms);
        if (!frame) return std::nullopt;
        if (frame->value("type", "") == type) return frame;
    }
    return std::nullopt;
}

bool WsClient::closed_by_server(int wait_ms) {
    beast::flat_buffer buffer;
    bool closed = false;
    std::function<void()> read_on = [&] {
        ws_->async_read(buffer, [&](beast::error_code ec, size_t) {
            if (ec) {
                closed = true;
                return;
            }
            // Empties the buffer before the next read, since async_read appends and skipped frames
            // would otherwise pile up.
            buffer.consume(buffer.size());
            read_on();
        });
    };
    read_on();
    ioc_.restart();
    ioc_.run_for(std::chrono::milliseconds(wait_ms));
    if (!closed) {
        beast::get_lowest_layer(*ws_).socket().close();
        ioc_.restart();
        ioc_.run_for(std::chrono::milliseconds(500));
    }
    return closed;
}

ServerConfig test_config() {
    ServerConfig config;
    config.test_mode = true;
    config.threads = 2;
    return config;
}

// Returns as soon as a read fails, which covers an orderly close and a reset alike; a connection
// that stays open costs the full wait. A read still pending then is dropped with the io_context,
// its handler never called.
RawResult raw_exchange(uint16_t port, const std::string& bytes, int wait_ms) {
    net::io_context ioc;
    tcp::socket socket(ioc);
    socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    net::write(socket, net::buffer(bytes));
    RawResult result;
    std::array<char, 4096> chunk{};
    std::function<void()> read_more = [&] {
        socket.async_read_some(net::buffer(chunk), [&](beast::error_code ec, size_t n) {
            result.data.append(chunk.data(), n);
            if (ec)
                result.closed = true;
            else
                read_more();
        });
    };
    read_more();
    ioc.run_for(std::chrono::milliseconds(wait_ms));
    return result;
}

}  // namespace quilby::server::testing
