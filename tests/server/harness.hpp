#pragma once
// A quilby-server started in-process on a free loopback port with a temporary database, and
// small HTTP and WebSocket clients that talk to it over real sockets.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server.hpp"

namespace quilby::server::testing {

using nlohmann::json;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

struct Answer {
    int status = 0;
    json body;
    std::string raw;
    bhttp::fields headers;
};

using Headers = std::map<std::string, std::string>;

// Test mode on: settable clock and the test controls; two threads.
ServerConfig test_config();

class TestServer {
  public:
    explicit TestServer(ServerConfig config = test_config());
    ~TestServer();

    uint16_t port() const { return server_->port(); }
    // Stops the server and starts it again on the same database (on a new port).
    void restart();
    Server& server() { return *server_; }

    Answer request(bhttp::verb method, const std::string& target,
                   const std::optional<json>& body = {}, const Headers& headers = {});
    // A body of any type (multipart forms, bytes); from `source`, a loopback address, when set.
    Answer request_raw(bhttp::verb method, const std::string& target,
                       const std::optional<std::string>& body, const std::string& content_type,
                       const Headers& headers = {}, const std::string& source = {});
    Answer get(const std::string& target, const std::string& token = {}, Headers headers = {});
    Answer post(const std::string& target, const json& body, const std::string& token = {},
                Headers headers = {});
    Answer put(const std::string& target, const json& body, const std::string& token = {},
               Headers headers = {});
    Answer del(const std::string& target, const std::string& token = {}, Headers headers = {});
    // From another loopback address (127.0.0.0/8 all reach the server), as from another till.
    Answer post_from(const std::string& source, const std::string& target, const json& body,
                     const std::string& token = {});
    // A body sent as it stands, for JSON a test cannot build as a value (very deep nesting).
    Answer post_text(const std::string& target, const std::string& text,
                     const std::string& token = {});

    // Sign-in helpers for the demo organisation; they fail the test on a refusal.
    json login(const std::string& email, const std::string& password);
    json login_pin(const std::string& slug, const std::string& pin);
    std::string owner_token();
    std::string manager_token();
    std::string cashier_token();
    // A second organisation with its own owner; answers the sign-in answer.
    json register_org(const std::string& name, const std::string& email,
                      const std::string& industry = "retail");

    // Demo outlets by code ("KSP", "KSU").
    std::string outlet_id(const std::string& code);
    // Fixtures the API cannot make cheaply (many rows, times in the past), straight into the
    // database: the statement once per list of values, all in one transaction.
    void sql(const std::string& statement, const std::vector<SqlArgs>& rows = {{}});
    void advance_clock(int64_t seconds);

    const json& demo() const { return demo_; }

  private:
    std::filesystem::path dir_;
    ServerConfig config_;
    std::unique_ptr<Server> server_;
    json demo_;
};

// A WebSocket client on the server's realtime address.
class WsClient {
  public:
    // 101 when open, else not.
    int connect(uint16_t port, const std::string& token);
    void send(const json& message);
    // The next text frame as JSON; none when nothing arrives within the wait.
    std::optional<json> next(int wait_ms = 3000);
    // The next frame whose type is `type`, skipping others.
    std::optional<json> next_of(const std::string& type, int wait_ms = 3000);
    // Whether the server closes the connection within the wait (frames before it are skipped).
    bool closed_by_server(int wait_ms = 3000);

  private:
    net::io_context ioc_;
    std::unique_ptr<beast::websocket::stream<beast::tcp_stream>> ws_;
};

// Raw bytes to the server: what came back, and whether the server closed the connection
// before the wait ended.
struct RawResult {
    std::string data;
    bool closed = false;
};
RawResult raw_exchange(uint16_t port, const std::string& bytes, int wait_ms = 3000);

}  // namespace quilby::server::testing
