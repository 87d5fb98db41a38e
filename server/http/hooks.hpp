#pragma once
// What the network layer asks of the application: answers to requests and the checks of a
// WebSocket upgrade and of an event stream. Kept apart so the listener knows nothing of routes or
// tokens.
#include <chrono>
#include <expected>
#include <functional>
#include <string>

#include "http/event_hub.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

struct WsIdentity {
    std::string org_id;
    std::string user_id;
    std::string session_id;
    std::string token_digest;  // of the access token the socket was opened with
};

// An accepted event stream: the hub topic it follows and the answer's header so far (status
// and the application's fields; the stream adds its own).
struct StreamOpening {
    std::string topic;
    WsIdentity who;  // the sign-in the stream lasts for
    Response header;
};

struct HttpHooks {
    std::function<Response(const Request&, const std::string& remote)> handle;
    std::function<bool(const Request&)> is_websocket;
    std::function<std::expected<WsIdentity, Response>(const Request&, const std::string& remote)>
        upgrade;
    std::function<bool(const Request&)> is_event_stream;
    std::function<std::expected<StreamOpening, Response>(const Request&, const std::string& remote)>
        open_stream;
    // Whether the socket's or stream's token is still accepted (not signed out, expired or
    // replaced).
    std::function<bool(const WsIdentity&)> session_live;
    // Answer for a request the parser refused (status, text), before any route ran.
    std::function<Response(int status, const std::string& text)> refusal;
    EventHub* hub = nullptr;
    EventHub* stream_hub = nullptr;
    std::chrono::milliseconds stream_heartbeat{15000};
    std::chrono::milliseconds read_timeout{30000};
    std::chrono::milliseconds idle_timeout{60000};
    size_t body_limit = 10 * 1024 * 1024;
};

}  // namespace quilby::server
