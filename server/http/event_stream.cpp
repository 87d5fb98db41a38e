/*
 * Writes one long-lived chunked response and feeds it from the hub. run sends the header;
 * on_header then subscribes, starts a read that notices the peer leaving, and starts the
 * heartbeat. Hub frames come back through deliver into outbox_, which do_write and on_write empty
 * one frame at a time. The members have no lock, so the handlers rely on the stream's executor
 * being a strand, as the listener makes it.
 */
#include "http/event_stream.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

namespace quilby::server {

namespace beast = boost::beast;
namespace net = boost::asio;

namespace {
constexpr size_t MAX_QUEUED = 1024;  // a reader this far behind is dropped
}  // namespace

// Data of two lines, a and b, under the name x gives "event: x", "data: a", "data: b" and the
// empty line that ends the event. Empty data still gives one data line.
std::string event_stream_block(std::string_view event, std::string_view data) {
    std::string out = "event: ";
    // A line end inside the name would start a field of its own.
    for (const char c : event) out += c == '\n' || c == '\r' ? ' ' : c;
    out += '\n';
    size_t start = 0;
    while (true) {
        const size_t end = data.find('\n', start);
        out += "data: ";
        out += data.substr(start, end == std::string_view::npos ? end : end - start);
        out += '\n';
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    out += '\n';
    return out;
}

EventStreamSession::EventStreamSession(beast::tcp_stream&& stream,
                                       std::shared_ptr<const HttpHooks> hooks,
                                       StreamOpening opening)
    : stream_(std::move(stream)),
      hooks_(std::move(hooks)),
      opening_(std::move(opening)),
      heartbeat_(stream_.get_executor()) {}

EventStreamSession::~EventStreamSession() {
    if (subscription_ != 0 && hooks_->stream_hub) hooks_->stream_hub->unsubscribe(subscription_);
}

void EventStreamSession::run() {
    // The HTTP session's read deadline came along with the stream and would otherwise cut it off.
    stream_.expires_never();
    Response& header = opening_.header;
    header.set(http::field::content_type, "text/event-stream");
    header.set(http::field::cache_control, "no-cache");
    header.keep_alive(true);
    header.chunked(true);
    // The serializer refers to the header without copying it, so both are members that outlive the
    // asynchronous write.
    serializer_.emplace(header);
    http::async_write_header(
        stream_, *serializer_,
        beast::bind_front_handler(&EventStreamSession::on_header, shared_from_this()));
}

void EventStreamSession::on_header(beast::error_code ec, size_t) {
    if (ec) return close();
    // Must come before queue, which drops frames while open_ is false. Published frames are posted
    // to the strand, so they run after this handler and follow the "connected" comment.
    open_ = true;
    if (hooks_->stream_hub) {
        // With a weak pointer the hub does not keep a finished session alive; the pending handlers
        // own it.
        std::weak_ptr<EventStreamSession> weak = shared_from_this();
        auto executor = stream_.get_executor();
        subscription_ = hooks_->stream_hub->subscribe(
            opening_.topic, opening_.who.user_id, opening_.who.session_id,
            [weak, executor](EventHub::Frame frame) {
                net::post(executor, [weak, frame = std::move(frame)]() mutable {
                    if (auto self = weak.lock()) self->deliver(std::move(frame));
                });
            });
    }
    queue(std::make_shared<const std::string>(": connected\n\n"));
    watch_peer();
    beat();
}

// The client sends nothing after its request; a finished read means it has gone.
void EventStreamSession::watch_peer() {
    stream_.socket().async_read_some(net::buffer(peer_bytes_),
                                     [self = shared_from_this()](beast::error_code ec, size_t) {
                                         if (ec) return self->close();
                                         self->watch_peer();
                                     });
}

void EventStreamSession::beat() {
    heartbeat_.expires_after(hooks_->stream_heartbeat);
    heartbeat_.async_wait([self = shared_from_this()](beast::error_code ec) {
        // close cancels the timer, which gives an error here; open_ covers a timer that had
        // already fired by then.
        if (ec || !self->open_) return;
        // A stream whose sign-in ended closes within one heartbeat.
        if (!self->session_live()) return self->close();
        static const auto comment = std::make_shared<const std::string>(": ping\n\n");
        self->queue(comment);
        self->beat();
    });
}

bool EventStreamSession::session_live() const {
    return hooks_->session_live && hooks_->session_live(opening_.who);
}

void EventStreamSession::deliver(EventHub::Frame event) {
    if (!event || !session_live()) return close();
    queue(std::move(event));
}

void EventStreamSession::queue(EventHub::Frame frame) {
    if (!open_) return;
    if (outbox_.size() >= MAX_QUEUED) return close();
    outbox_.push_back(std::move(frame));
    // The frame being written stays at the front, so a size of 1 means no write was under way.
    // Otherwise on_write gets to this frame later, as two writes at once would mix their bytes.
    if (outbox_.size() == 1) do_write();
}

void EventStreamSession::do_write() {
    net::async_write(stream_, http::make_chunk(net::buffer(*outbox_.front())),
                     beast::bind_front_handler(&EventStreamSession::on_write, shared_from_this()));
}

void EventStreamSession::on_write(beast::error_code ec, size_t) {
    if (ec) return close();
    outbox_.pop_front();
    if (!outbox_.empty()) do_write();
}

void EventStreamSession::close() {
    // Closing the socket makes the pending read fail and call close again, and that call stops
    // here. A failed header write gets through, since the socket is still open although open_ is
    // false.
    if (!open_ && !stream_.socket().is_open()) return;
    open_ = false;  // a write under way keeps its frame until its handler runs
    heartbeat_.cancel();
    if (subscription_ != 0 && hooks_->stream_hub) {
        hooks_->stream_hub->unsubscribe(subscription_);
        subscription_ = 0;
    }
    beast::error_code ec;
    stream_.socket().shutdown(net::ip::tcp::socket::shutdown_both, ec);
    stream_.socket().close(ec);
}

}  // namespace quilby::server
