/*
 * Runs one WebSocket connection from the upgrade to its close. After the handshake a read loop
 * answers pings while hub events arrive through a posted callback, and both feed one outbox that
 * is written a frame at a time. Pending handlers hold a shared pointer to the session, so it is
 * destroyed, and unsubscribed, once the last of them is gone. Clearing open_ stops new frames;
 * ending_ asks for a close once the running write is done.
 */
#include "http/websocket.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include "http/json_input.hpp"

namespace quilby::server {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;

namespace {
constexpr size_t MAX_FRAME = 64 * 1024;  // the page only ever sends pings
constexpr size_t MAX_QUEUED = 1024;      // a reader this far behind is dropped
}  // namespace

WebSocketSession::WebSocketSession(net::ip::tcp::socket&& socket,
                                   std::shared_ptr<const HttpHooks> hooks, WsIdentity identity)
    : ws_(std::move(socket)), hooks_(std::move(hooks)), identity_(std::move(identity)) {}

WebSocketSession::~WebSocketSession() {
    if (subscription_ != 0 && hooks_->hub) hooks_->hub->unsubscribe(subscription_);
}

void WebSocketSession::run(Request request) {
    // The TCP stream's own timer is switched off because the WebSocket timeouts set below take
    // over; the two are not meant to run together.
    beast::get_lowest_layer(ws_).expires_never();
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.idle_timeout = hooks_->idle_timeout;
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    ws_.read_message_max(MAX_FRAME);
    ws_.async_accept(request,
                     beast::bind_front_handler(&WebSocketSession::on_accept, shared_from_this()));
}

void WebSocketSession::on_accept(beast::error_code ec) {
    if (ec) return;
    // Must be set before the greeting below, since queue drops frames while the session is not
    // open.
    open_ = true;
    if (hooks_->hub) {
        // The hub holds only a weak pointer: a shared one would keep the session alive, and its
        // destructor would not get to unsubscribe. Posting to the stream's executor keeps deliver
        // in line with the other handlers.
        std::weak_ptr<WebSocketSession> weak = shared_from_this();
        auto executor = ws_.get_executor();
        subscription_ = hooks_->hub->subscribe(
            identity_.org_id, identity_.user_id, identity_.session_id,
            [weak, executor](EventHub::Frame frame) {
                net::post(executor, [weak, frame = std::move(frame)]() mutable {
                    if (auto self = weak.lock()) self->deliver(std::move(frame));
                });
            });
    }
    queue(std::make_shared<const std::string>(R"({"type":"connected"})"));
    do_read();
}

void WebSocketSession::do_read() {
    ws_.async_read(buffer_,
                   beast::bind_front_handler(&WebSocketSession::on_read, shared_from_this()));
}

void WebSocketSession::on_read(beast::error_code ec, size_t) {
    if (ec) {
        open_ = false;
        return;  // closed, timed out or broken: the session ends with its last handler
    }
    const std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    const auto message = parse_json_input(text);
    if (message && message->is_object() && message->value("type", "") == "ping") {
        // The page pings every 25 s: a socket whose sign-in ended closes within one ping.
        if (!hooks_->session_live || !hooks_->session_live(identity_)) return end();
        queue(std::make_shared<const std::string>(R"({"type":"pong"})"));
    }
    do_read();
}

// A null event ends the session, and so does a missing session_live hook.
void WebSocketSession::deliver(EventHub::Frame event) {
    if (!event || !hooks_->session_live || !hooks_->session_live(identity_)) return end();
    queue(std::move(event));
}

void WebSocketSession::end() {
    if (!open_) return;
    open_ = false;
    ending_ = true;
    // The frame being written stays until its write ends; nothing queued behind it goes.
    if (outbox_.size() > 1) outbox_.erase(outbox_.begin() + 1, outbox_.end());
    // A close must not start while a write is running, so it is left to on_write.
    if (!outbox_.empty()) return;  // on_write closes
    ws_.async_close(websocket::close_code::policy_error,
                    [self = shared_from_this()](beast::error_code) {});
}

void WebSocketSession::queue(EventHub::Frame frame) {
    if (!open_) return;
    // The count includes the frame being written. With 1024 held, the next one closes the socket
    // without a close handshake, and the pending operations then finish with errors.
    if (outbox_.size() >= MAX_QUEUED) {
        open_ = false;
        beast::get_lowest_layer(ws_).socket().close();
        return;
    }
    outbox_.push_back(std::move(frame));
    // A size of 1 means the outbox was empty, so no write is running. Otherwise on_write picks the
    // frame up, which keeps writes from overlapping.
    if (outbox_.size() == 1) do_write();
}

void WebSocketSession::do_write() {
    ws_.text(true);
    // The buffer only points at the string, so the front frame must stay in the outbox until
    // on_write removes it.
    ws_.async_write(net::buffer(*outbox_.front()),
                    beast::bind_front_handler(&WebSocketSession::on_write, shared_from_this()));
}

void WebSocketSession::on_write(beast::error_code ec, size_t) {
    if (ec) {
        open_ = false;
        outbox_.clear();
        return;
    }
    outbox_.pop_front();
    if (!outbox_.empty()) {
        do_write();
    } else if (ending_) {
        ws_.async_close(websocket::close_code::policy_error,
                        [self = shared_from_this()](beast::error_code) {});
    }
}

}  // namespace quilby::server
