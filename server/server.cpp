/*
 * Turns one ServerConfig into a running server and takes it down again. Start fills in the paths
 * left empty, builds the object and hands over to open, which works in a fixed order: store,
 * secrets, services, seed data, routes, listener and last the threads. A step that fails ends the
 * start with its error, and the unfinished server is destroyed on the way out. Connections are
 * spread over several io_contexts, each run by a single thread.
 */
#include "server.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <filesystem>

#include "api/api.hpp"
#include "api/http_app.hpp"
#include "auth/second_factor.hpp"
#include "core/crypto.hpp"
#include "domains.hpp"
#include "http/listener.hpp"
#include "seed/seed.hpp"

namespace quilby::server {

Server::Server(Key, ServerConfig config)
    : config_(std::move(config)), clock_(config_.test_mode), throttle_(config_.throttle) {
    // Zero or a negative thread count still gives one context, which open needs: it takes the
    // front one and divides by the number of them.
    for (int i = 0; i < std::max(1, config_.threads); ++i)
        contexts_.push_back(std::make_unique<boost::asio::io_context>(1));
}

Result<std::unique_ptr<Server>> Server::start(ServerConfig config) {
    if (!crypto_init()) return fail("libsodium could not start");
    // The database path is settled first because the other two defaults sit beside it:
    // /data/shop.db gives /data/uploads and /data/secret.key.
    if (config.db_path.empty()) config.db_path = default_db_path();
    if (config.uploads_dir.empty())
        config.uploads_dir =
            (std::filesystem::path(config.db_path).parent_path() / "uploads").string();
    if (config.secret_key_file.empty())
        config.secret_key_file =
            (std::filesystem::path(config.db_path).parent_path() / "secret.key").string();
    auto server = std::make_unique<Server>(Key{}, std::move(config));
    // On failure the destructor runs stop on a partly opened server, so stop has to cope with a
    // null listener and no threads.
    if (auto r = server->open(); !r) return fail(r.error());
    return server;
}

Result<void> Server::open() {
    auto store = Store::open(config_.db_path);
    if (!store) return fail(store.error());
    store_ = std::move(*store);
    if (auto w = store_->watch(SignedInCache::SOURCES); !w) return fail(w.error());
    auto secrets = SecretBox::open(config_.secret_key_file);
    if (!secrets) return fail(secrets.error());
    secrets_ = std::make_unique<SecretBox>(std::move(*secrets));
    if (auto sealed = seal_stored_secrets(*store_, *secrets_); !sealed) return fail(sealed.error());
    // The hash of a random token that is not kept, so nobody holds a secret known to match it.
    auto dummy = hash_secret(random_token(), config_.test_mode);
    if (!dummy) return fail(dummy.error());
    services_ = std::make_unique<Services>(Services{config_, clock_, *store_, throttle_, hub_,
                                                    *dummy, signed_in_, *secrets_, kitchen_hub_});

    if (config_.seed) {
        auto settings = load_seed_settings(config_.seed_file);
        if (!settings) return fail(settings.error());
        auto seeded = seed_demo(*store_, *settings, config_.test_mode, clock_.now_ms());
        if (!seeded) return fail(seeded.error());
        sign_in_help_ = server::sign_in_help(seeded->settings);
    }

    Api api(router_, *services_);
    register_domains(api);
    if (config_.extra_routes) config_.extra_routes(api);

    // Only the acceptor's thread picks, so the counter needs no lock.
    auto pick = [this]() -> boost::asio::io_context& {
        // Takes the contexts in turn: with three of them the picks go 0, 1, 2, 0.
        return *contexts_[next_context_++ % contexts_.size()];
    };
    auto listener = Listener::open(*contexts_.front(), config_.host, config_.port,
                                   make_hooks(*services_, router_), pick);
    if (!listener) return fail(listener.error());
    listener_ = *listener;
    port_ = listener_->port();
    // Set before any thread runs, so handlers read it unlocked.
    if (config_.guest_order_base.empty())
        config_.guest_order_base =
            "http://" + config_.host + ":" + std::to_string(port_) + "/order";
    // Handlers run only inside ioc.run(), so nothing is served before the threads below start.
    listener_->run();
    for (auto& ctx : contexts_)
        threads_.emplace_back([&ioc = *ctx] {
            auto guard = boost::asio::make_work_guard(ioc);  // idle contexts wait for connections
            ioc.run();
        });
    return {};
}

void Server::stop() {
    if (listener_) listener_->close();
    // Stopping a context makes run() return even though its work guard is still held; without this
    // the joins would wait forever.
    for (auto& ctx : contexts_) ctx->stop();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

void Server::wait() {
    for (auto& t : threads_)
        if (t.joinable()) t.join();
}

// The threads must be joined before the members they use go away, and destroying a joinable
// std::thread ends the process.
Server::~Server() { stop(); }

}  // namespace quilby::server
