#pragma once
// The TCP acceptor and one HTTP session per connection (keep-alive, read time-out, body limit);
// a WebSocket upgrade on the hooks' say-so hands the connection to WebSocketSession.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <functional>
#include <memory>

#include "base/result.hpp"
#include "http/hooks.hpp"

namespace quilby::server {

class Listener : public std::enable_shared_from_this<Listener> {
  public:
    // The context that serves the next accepted connection (one context per thread, so a
    // connection's handlers never contend with other threads).
    using PickContext = std::function<boost::asio::io_context&()>;

    static Result<std::shared_ptr<Listener>> open(boost::asio::io_context& ioc,
                                                  const std::string& host, uint16_t port,
                                                  std::shared_ptr<const HttpHooks> hooks,
                                                  PickContext pick);
    Listener(boost::asio::io_context& ioc, boost::asio::ip::tcp::acceptor acceptor,
             std::shared_ptr<const HttpHooks> hooks, PickContext pick);

    void run();
    void close();
    uint16_t port() const { return port_; }

  private:
    void do_accept();

    boost::asio::io_context& ioc_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::shared_ptr<const HttpHooks> hooks_;
    PickContext pick_;
    uint16_t port_ = 0;
};

}  // namespace quilby::server
