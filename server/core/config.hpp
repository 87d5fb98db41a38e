#pragma once
// Settings of one server run, from the command line (main) or a test.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/throttle.hpp"

namespace quilby::server {

class Api;

struct ServerConfig {
    std::string host = "127.0.0.1";
    uint16_t port = 8080;  // 0 picks a free port
    std::string db_path;
    std::string uploads_dir;  // empty: "uploads" beside the database
    // The key that seals stored secrets; made on first start. Empty: "secret.key" beside the
    // database.
    std::string secret_key_file;
    bool seed = true;
    std::string seed_file;  // empty: the built-in demo organisation
    bool test_mode = false;
    bool access_log = false;
    int threads = 4;

    std::chrono::milliseconds read_timeout{30000};      // a request must arrive within this
    std::chrono::milliseconds idle_timeout{60000};      // WebSocket without any frame
    std::chrono::milliseconds stream_heartbeat{15000};  // the event stream's ":" comment
    size_t body_limit = 10 * 1024 * 1024;

    int64_t access_ttl_ms = 60LL * 60 * 1000;
    int64_t refresh_ttl_ms = 30LL * 24 * 60 * 60 * 1000;
    int64_t refresh_grace_ms = 30 * 1000;
    int64_t pending_login_ttl_ms = 5 * 60 * 1000;
    int64_t otp_ttl_ms = 5 * 60 * 1000;
    int64_t approval_ttl_ms = 30 * 60 * 1000;
    int64_t grant_ttl_ms = 5 * 60 * 1000;
    ThrottlePolicy throttle;

    // More routes, registered after the built-in families (tests of the shared layers).
    std::function<void(Api&)> extra_routes;

    // Where the tables' QR codes send guests; empty: "/order" on the listening address.
    std::string guest_order_base;

    // The simulated WhatsApp number that registration codes are "sent" to.
    std::string otp_whatsapp_number = "6281100000000";

    // Origins whose pages may call the API from a browser context.
    std::vector<std::string> allowed_origins = {"quilby://localhost", "http://localhost",
                                                "http://127.0.0.1"};
};

// Default database: $XDG_DATA_HOME/quilby-server/server.db, else ~/.local/share/….
std::string default_db_path();

}  // namespace quilby::server
