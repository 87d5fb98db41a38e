#pragma once
// One realtime connection: registered with the event hub for its organisation, answers
// every {"type":"ping"} with {"type":"pong"}, and writes queued events one at a time. It lives
// only as long as the sign-in it was opened with: the session is checked before each event
// and each pong, and its end closes the connection.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <memory>

#include "http/hooks.hpp"

namespace quilby::server {

class WebSocketSession : public std::enable_shared_from_this<WebSocketSession> {
  public:
    WebSocketSession(boost::asio::ip::tcp::socket&& socket, std::shared_ptr<const HttpHooks> hooks,
                     WsIdentity identity);
    ~WebSocketSession();
    void run(Request request);

  private:
    void on_accept(boost::beast::error_code ec);
    void do_read();
    void on_read(boost::beast::error_code ec, size_t bytes);
    void deliver(EventHub::Frame event);
    void queue(EventHub::Frame frame);
    void end();
    void do_write();
    void on_write(boost::beast::error_code ec, size_t bytes);

    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    boost::beast::flat_buffer buffer_;
    std::shared_ptr<const HttpHooks> hooks_;
    WsIdentity identity_;
    uint64_t subscription_ = 0;
    std::deque<EventHub::Frame> outbox_;
    bool open_ = false;
    bool ending_ = false;
};

}  // namespace quilby::server
