#pragma once
// One event stream ("text/event-stream"): the answer's header, then every event of its topic as
// a block of "event:" and "data:" lines and a ":" comment at each heartbeat, lines ended by LF
// alone. The chunked body never ends from this side; the session ends when the peer leaves or
// its sign-in ends.
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/hooks.hpp"

namespace quilby::server {

// "event: {event}\ndata: {line}\n" for each line of `data`, then an empty line.
std::string event_stream_block(std::string_view event, std::string_view data);

class EventStreamSession : public std::enable_shared_from_this<EventStreamSession> {
  public:
    EventStreamSession(boost::beast::tcp_stream&& stream, std::shared_ptr<const HttpHooks> hooks,
                       StreamOpening opening);
    ~EventStreamSession();
    void run();

  private:
    void on_header(boost::beast::error_code ec, size_t bytes);
    void watch_peer();
    void beat();
    bool session_live() const;
    void deliver(EventHub::Frame event);
    void queue(EventHub::Frame frame);
    void do_write();
    void on_write(boost::beast::error_code ec, size_t bytes);
    void close();

    boost::beast::tcp_stream stream_;
    std::shared_ptr<const HttpHooks> hooks_;
    StreamOpening opening_;
    std::optional<http::response_serializer<http::string_body>> serializer_;
    boost::asio::steady_timer heartbeat_;
    std::array<char, 512> peer_bytes_{};
    uint64_t subscription_ = 0;
    std::deque<EventHub::Frame> outbox_;
    bool open_ = false;
};

}  // namespace quilby::server
