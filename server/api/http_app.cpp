/*
 * Answers requests by way of callbacks that share the services and the router. An ordinary request
 * runs through `handle`: the target is parsed, the router dispatches, the outcome becomes a
 * response, and CORS headers and the server name go on last. The WebSocket handshake and the
 * kitchen stream have their own paths, which check a token and hand back an identity holding the
 * token's digest. `session_live` looks that digest up again, so an open connection can be tested
 * against the current sign-in. Targets pass through `redact_target` before they are logged.
 */
#include "api/http_app.hpp"

#include <fmt/format.h>

#include <boost/beast/version.hpp>
#include <cstdio>

#include "api/api.hpp"
#include "api/kitchen_events.hpp"
#include "api/scope.hpp"
#include "api/sessions.hpp"
#include "core/crypto.hpp"
#include "http/url.hpp"

namespace quilby::server {
namespace {

constexpr std::string_view ALLOWED_HEADERS = "Authorization, X-Org-ID, X-Outlet-ID, Content-Type";
constexpr std::string_view ALLOWED_METHODS = "GET, POST, PUT, PATCH, DELETE, OPTIONS";

// Builds the JSON body shared by the refusals here. `extra` supplies further members and is
// ignored when it is not an object; `error` is set after it, so the text wins over a member of the
// same name.
Response error_response(unsigned version, int status, const std::string& text,
                        const json& extra = json::object()) {
    json body = extra.is_object() ? extra : json::object();
    body["error"] = text;
    Response res{static_cast<http::status>(status), version};
    res.set(http::field::content_type, "application/json");
    // Invalid UTF-8 in the text is replaced, since the default handler would throw while the error
    // answer is being built.
    res.body() = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return res;
}

// Without an allowed origin the response stays as it is: it is still sent, but a browser won't let
// the calling page read it.
void add_cors(Response& res, const Request& req, const ServerConfig& config) {
    const auto origin = req.find(http::field::origin);
    if (origin == req.end() || !origin_allowed(config.allowed_origins, origin->value())) return;
    res.set(http::field::access_control_allow_origin, origin->value());
    // The allowed origin is echoed and so differs between callers; Vary keeps a cache from giving
    // one origin's answer to another.
    res.set(http::field::vary, "Origin");
    res.set(http::field::access_control_expose_headers, "Content-Disposition");
}

Response preflight(const Request& req, const ServerConfig& config) {
    const auto origin = req.find(http::field::origin);
    if (origin == req.end() || !origin_allowed(config.allowed_origins, origin->value()))
        return error_response(req.version(), 403, "Origin tidak diizinkan");
    Response res{http::status::no_content, req.version()};
    add_cors(res, req, config);
    res.set(http::field::access_control_allow_methods, ALLOWED_METHODS);
    res.set(http::field::access_control_allow_headers, ALLOWED_HEADERS);
    // Browsers may reuse this answer for 600 seconds, so a change to the allowed methods or
    // headers can reach them that much later.
    res.set(http::field::access_control_max_age, "600");
    return res;
}

Response to_response(const Request& req, Outcome outcome) {
    if (!outcome)
        return error_response(req.version(), outcome.error().status, outcome.error().message,
                              outcome.error().extra);
    Reply& reply = *outcome;
    Response res{static_cast<http::status>(reply.status), req.version()};
    if (!reply.content_type.empty()) res.set(http::field::content_type, reply.content_type);
    // Set after the content type, so a reply header of the same name replaces it.
    for (const auto& [name, value] : reply.headers) res.set(name, value);
    res.body() = std::move(reply.body);
    return res;
}

Response handle(Services& s, const Router& router, const Request& req, const std::string& remote) {
    // The lambda gathers every early return into one response, so refusals and failures also get
    // the CORS headers, server name and log line below. On a preflight `add_cors` runs twice,
    // which is harmless because `set` replaces.
    Response res = [&]() -> Response {
        if (req.method() == http::verb::options) return preflight(req, s.config);
        auto target = parse_target(req.target());
        if (!target) return error_response(req.version(), 400, "Alamat permintaan tidak valid");
        // The path and query are moved out of `target`, so from here on they are read through
        // `ex`.
        Exchange ex{req, std::move(target->path), std::move(target->query), {}, remote};
        try {
            return to_response(req, router.dispatch(ex));
        } catch (const std::exception& e) {
            // The exception's text goes to the log; the client gets a fixed message with status
            // 500.
            std::fprintf(stderr, "quilby-server: %s %s failed: %s\n",
                         std::string(req.method_string()).c_str(),
                         redact_target(req.target()).c_str(), e.what());
            return error_response(req.version(), 500, "Kesalahan server");
        }
    }();
    add_cors(res, req, s.config);
    res.set(http::field::server, "quilby-server");
    if (s.config.access_log)
        std::fprintf(stderr, "%s %s %s %d\n", remote.c_str(),
                     std::string(req.method_string()).c_str(), redact_target(req.target()).c_str(),
                     res.result_int());
    return res;
}

// The kitchen display's stream: a bearer token in the header (with the organisation header
// checked) and an outlet of the user in `outlet_id`.
std::expected<StreamOpening, Response> open_kitchen_stream(Services& s, const Request& req,
                                                           const std::string& remote) {
    // Once the stream opens there is no ordinary response left to carry an error, so each check
    // refuses before that, with the CORS headers and log line `handle` would otherwise have added.
    auto refuse = [&](const HttpError& e) {
        Response res = error_response(req.version(), e.status, e.message, e.extra);
        add_cors(res, req, s.config);
        if (s.config.access_log)
            std::fprintf(stderr, "%s STREAM %s %d\n", remote.c_str(),
                         redact_target(req.target()).c_str(), e.status);
        return std::unexpected(std::move(res));
    };
    auto target = parse_target(req.target());
    if (!target) return refuse(HttpError{400, "Alamat permintaan tidak valid"});
    const Exchange ex{req, std::move(target->path), std::move(target->query), {}, remote};
    auto principal = authenticate(s, ex);
    if (!principal) return refuse(principal.error());
    auto scope = outlet_scope(s, ex, *principal, ScopeRule{true, false});
    if (!scope) return refuse(scope.error());
    if (s.config.access_log)
        std::fprintf(stderr, "%s STREAM %s 200\n", remote.c_str(),
                     redact_target(req.target()).c_str());
    // Headers without a body: the events follow on the open connection. This path bypasses
    // `handle`, so CORS and the server name are set here.
    Response header{http::status::ok, req.version()};
    add_cors(header, req, s.config);
    header.set(http::field::server, "quilby-server");
    // The topic comes from the checked principal and scope, not straight from the request, and is
    // built by the same function the publisher uses; the two must agree or no event arrives.
    return StreamOpening{kitchen_topic(principal->org_id, *scope->outlet_id),
                         WsIdentity{principal->org_id, principal->user_id, principal->session_id,
                                    token_digest(bearer_token(ex))},
                         std::move(header)};
}

}  // namespace

bool origin_allowed(const std::vector<std::string>& allowed, std::string_view origin) {
    for (const auto& a : allowed) {
        if (origin == a) return true;
        // The same origin on any port.
        if (origin.size() > a.size() + 1 && origin.substr(0, a.size()) == a &&
            origin[a.size()] == ':') {
            const auto port = origin.substr(a.size() + 1);
            if (port.size() <= 5 && port.find_first_not_of("0123456789") == std::string_view::npos)
                return true;
        }
    }
    return false;
}

// The callbacks hold `s` and `router` by reference and the hubs are plain pointers into `s`, so
// both must outlive the hooks. Timeouts and the body limit are read from the configuration once,
// here.
std::shared_ptr<const HttpHooks> make_hooks(Services& s, const Router& router) {
    auto hooks = std::make_shared<HttpHooks>();
    hooks->handle = [&s, &router](const Request& req, const std::string& remote) {
        return handle(s, router, req, remote);
    };
    hooks->is_websocket = [](const Request& req) {
        const auto target = req.target();
        // Without a query `find` gives npos and `substr` keeps the whole target.
        const auto path = target.substr(0, target.find('?'));
        return path == std::string(API_PREFIX) + "/ws";
    };
    hooks->upgrade = [&s](const Request& req,
                          const std::string& remote) -> std::expected<WsIdentity, Response> {
        auto target = parse_target(req.target());
        // The token travels in the query because a browser's WebSocket can't set an Authorization
        // header. A target that does not parse gives an empty token and so ends in the 401 below.
        const std::string token = target ? target->query["token"] : std::string();
        if (s.config.access_log)
            std::fprintf(stderr, "%s WS %s\n", remote.c_str(), redact_target(req.target()).c_str());
        if (token.empty())
            return std::unexpected(error_response(req.version(), 401, "Token tidak ada"));
        auto principal = s.store.read([&](Db& db) { return principal_for_token(db, s, token); });
        if (!principal)
            return std::unexpected(
                error_response(req.version(), principal.error().status, principal.error().message));
        // Only the digest is kept with the connection, not the token itself.
        return WsIdentity{principal->org_id, principal->user_id, principal->session_id,
                          token_digest(token)};
    };
    // Looks the session up anew on every call, so a connection opened earlier does not pass on its
    // old check.
    hooks->session_live = [&s](const WsIdentity& who) {
        return signed_in_principal(s, who.token_digest).has_value();
    };
    hooks->is_event_stream = [](const Request& req) {
        const auto target = req.target();
        // Other methods on this path are not streams and go through the ordinary handler.
        return req.method() == http::verb::get &&
               target.substr(0, target.find('?')) == std::string(API_PREFIX) + "/kds/stream";
    };
    hooks->open_stream = [&s](const Request& req, const std::string& remote) {
        return open_kitchen_stream(s, req, remote);
    };
    // Refuses without a request to copy the version from, so it states HTTP/1.1 itself (Beast
    // writes that as 11).
    hooks->refusal = [](int status, const std::string& text) {
        return error_response(11, status, text);
    };
    hooks->hub = &s.hub;
    hooks->stream_hub = &s.kitchen;
    hooks->stream_heartbeat = s.config.stream_heartbeat;
    hooks->read_timeout = s.config.read_timeout;
    hooks->idle_timeout = s.config.idle_timeout;
    hooks->body_limit = s.config.body_limit;
    return hooks;
}

}  // namespace quilby::server
