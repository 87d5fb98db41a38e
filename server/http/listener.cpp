/*
 * Accepts TCP connections and serves HTTP on each until it closes or turns into an event stream or
 * a WebSocket. Listener::open binds the port; each accepted socket gets a strand on the context
 * that the pick function returns, and an HttpSession of its own. The session loops through
 * do_read, on_read, send and on_write, one request at a time. Listener and session live through
 * the shared pointers in their pending handlers, so a shared_ptr must own them before run is
 * called.
 */
#include "http/listener.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <optional>

#include "http/event_stream.hpp"
#include "http/websocket.hpp"

namespace quilby::server {

namespace beast = boost::beast;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(tcp::socket&& socket, std::shared_ptr<const HttpHooks> hooks)
        : stream_(std::move(socket)), hooks_(std::move(hooks)) {
        beast::error_code ec;
        const auto endpoint = stream_.socket().remote_endpoint(ec);
        // If the peer has already gone, remote_ stays empty.
        if (!ec) remote_ = endpoint.address().to_string();
    }

    void run() {
        // The accept handler runs on the listener's strand; dispatch moves the first read to the
        // connection's own.
        net::dispatch(stream_.get_executor(),
                      beast::bind_front_handler(&HttpSession::do_read, shared_from_this()));
    }

  private:
    void do_read() {
        // A parser serves one message, so each request gets a new one. buffer_ stays, because it
        // may already hold the start of the next request.
        parser_.emplace();
        parser_->body_limit(hooks_->body_limit);
        parser_->header_limit(64 * 1024);
        // One deadline covers reading the request and writing its answer.
        stream_.expires_after(hooks_->read_timeout);
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&HttpSession::on_read, shared_from_this()));
    }

    void on_read(beast::error_code ec, size_t) {
        // The peer has gone, the time is up or the operation was cancelled, so the connection
        // closes without an answer.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == net::error::connection_reset || ec == net::error::operation_aborted)
            return close();
        // After a parse failure it is unclear where the next request would start, so a refusal
        // also ends the connection.
        if (ec == http::error::body_limit) return refuse(413, "Body melebihi batas 10 MiB");
        if (ec == http::error::header_limit) return refuse(431, "Header terlalu besar");
        if (ec) return refuse(400, "Permintaan HTTP tidak valid");

        Request request = parser_->release();
        if (hooks_->is_event_stream && hooks_->is_event_stream(request)) {
            auto opening = hooks_->open_stream(request, remote_);
            if (!opening) {
                send(std::move(opening.error()), false);
                return;
            }
            // The stream moves out and no further operation is started here, so this session ends
            // with its handler.
            std::make_shared<EventStreamSession>(std::move(stream_), hooks_, std::move(*opening))
                ->run();
            return;
        }
        if (hooks_->is_websocket(request) && beast::websocket::is_upgrade(request)) {
            auto identity = hooks_->upgrade(request, remote_);
            if (!identity) {
                send(std::move(identity.error()), false);
                return;
            }
            // release_socket takes the socket out of the tcp_stream, and so away from the deadline
            // set in do_read.
            std::make_shared<WebSocketSession>(stream_.release_socket(), hooks_,
                                               std::move(*identity))
                ->run(std::move(request));
            return;
        }
        const bool keep_alive = request.keep_alive();
        // The handler runs to its end on this strand, so its time counts against the deadline too.
        Response response = hooks_->handle(request, remote_);
        send(std::move(response), keep_alive);
    }

    void refuse(int status, const std::string& text) { send(hooks_->refusal(status, text), false); }

    void send(Response response, bool keep_alive) {
        response.keep_alive(keep_alive);
        // Sets Content-Length from the body, which tells the client where the answer ends on a
        // connection that stays open.
        response.prepare_payload();
        // Kept in a member because async_write needs the message until on_write runs.
        response_ = std::move(response);
        http::async_write(
            stream_, *response_,
            beast::bind_front_handler(&HttpSession::on_write, shared_from_this(), keep_alive));
    }

    void on_write(bool keep_alive, beast::error_code ec, size_t) {
        response_.reset();
        if (ec || !keep_alive) return close();
        do_read();
    }

    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.socket().close(ec);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::shared_ptr<const HttpHooks> hooks_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<Response> response_;
    std::string remote_;
};

}  // namespace

Result<std::shared_ptr<Listener>> Listener::open(net::io_context& ioc, const std::string& host,
                                                 uint16_t port,
                                                 std::shared_ptr<const HttpHooks> hooks,
                                                 PickContext pick) {
    beast::error_code ec;
    const auto address = net::ip::make_address(host, ec);
    if (ec) return fail("Invalid host " + host + ": " + ec.message());
    const tcp::endpoint endpoint{address, port};
    tcp::acceptor acceptor(net::make_strand(ioc));
    acceptor.open(endpoint.protocol(), ec);
    // Each step runs only if the ones before it succeeded, so ec still holds the first error for
    // the message below.
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) return fail("Listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
    return std::make_shared<Listener>(ioc, std::move(acceptor), std::move(hooks), std::move(pick));
}

Listener::Listener(net::io_context& ioc, tcp::acceptor acceptor,
                   std::shared_ptr<const HttpHooks> hooks, PickContext pick)
    : ioc_(ioc), acceptor_(std::move(acceptor)), hooks_(std::move(hooks)), pick_(std::move(pick)) {
    beast::error_code ec;
    // Read back from the socket, since binding to port 0 lets the system choose the port.
    port_ = acceptor_.local_endpoint(ec).port();
}

void Listener::run() { do_accept(); }

void Listener::close() {
    // The acceptor is closed on its own strand, so a call from another thread cannot overlap the
    // accept handler.
    net::dispatch(acceptor_.get_executor(), [self = shared_from_this()] {
        beast::error_code ec;
        self->acceptor_.close(ec);
    });
}

void Listener::do_accept() {
    acceptor_.async_accept(
        net::make_strand(pick_()),
        [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
            // A closed listener ends the loop here. After another error no session is made, but
            // accepting goes on.
            if (ec == net::error::operation_aborted || !self->acceptor_.is_open()) return;
            if (!ec) std::make_shared<HttpSession>(std::move(socket), self->hooks_)->run();
            self->do_accept();
        });
}

}  // namespace quilby::server
