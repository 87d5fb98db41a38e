#pragma once
// One running quilby-server: store, seed, routes and listener on a small thread pool.
// main() and the tests both start it through Server::start.
#include <boost/asio/io_context.hpp>
#include <memory>
#include <thread>
#include <vector>

#include "api/services.hpp"
#include "base/result.hpp"
#include "core/config.hpp"
#include "http/router.hpp"

namespace quilby::server {

class Listener;

class Server {
  public:
    static Result<std::unique_ptr<Server>> start(ServerConfig config);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    uint16_t port() const { return port_; }
    // How to sign in to the demo organisation (empty when seeding is off).
    const std::string& sign_in_help() const { return sign_in_help_; }
    Services& services() { return *services_; }

    void stop();  // idempotent; joins the threads
    void wait();  // until stop() (from another thread or a signal)

  private:
    struct Key {
        explicit Key() = default;
    };

  public:
    explicit Server(Key, ServerConfig config);

  private:
    Result<void> open();

    ServerConfig config_;
    Clock clock_;
    Throttle throttle_;
    EventHub hub_;  // before the io_context: sessions unsubscribe as it destroys them
    EventHub kitchen_hub_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<SecretBox> secrets_;
    SignedInCache signed_in_;
    std::unique_ptr<Services> services_;
    Router router_;
    // One context per thread; the first also runs the acceptor.
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
    size_t next_context_ = 0;
    std::shared_ptr<Listener> listener_;
    std::vector<std::thread> threads_;
    uint16_t port_ = 0;
    std::string sign_in_help_;
};

}  // namespace quilby::server
