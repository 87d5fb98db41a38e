// The floor of the server benchmark: a bare Beast HTTP handler answering one fixed JSON body
// with keep-alive, shaped like quilby-server: one io_context per thread, the acceptor on the
// first, connections handed out in turn. Prints its port like the server.
// clang-format off
#include <utility>  // first: Boost 1.74 asio uses std::exchange without including it
// clang-format on
#include <boost/asio.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/beast.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

class Session : public std::enable_shared_from_this<Session> {
  public:
    explicit Session(tcp::socket socket) : stream_(std::move(socket)) {}
    void read() {
        request_ = {};
        http::async_read(stream_, buffer_, request_,
                         [self = shared_from_this()](beast::error_code ec, size_t) {
                             if (!ec) self->write();
                         });
    }

  private:
    void write() {
        response_ = {http::status::ok, request_.version()};
        response_.set(http::field::content_type, "application/json");
        response_.body() = R"({"id":"bench","name":"Bench","role_name":"Owner"})";
        response_.keep_alive(request_.keep_alive());
        response_.prepare_payload();
        http::async_write(stream_, response_,
                          [self = shared_from_this()](beast::error_code ec, size_t) {
                              if (!ec && self->response_.keep_alive()) self->read();
                          });
    }
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
    http::response<http::string_body> response_;
};

using Contexts = std::vector<std::unique_ptr<net::io_context>>;

void accept(tcp::acceptor& acceptor, Contexts& contexts, size_t next) {
    auto& ioc = *contexts[next % contexts.size()];
    acceptor.async_accept(net::make_strand(ioc), [&, next](beast::error_code ec, tcp::socket s) {
        if (!ec) std::make_shared<Session>(std::move(s))->read();
        accept(acceptor, contexts, next + 1);
    });
}

}  // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    Contexts contexts;
    for (int i = 0; i < threads; ++i) contexts.push_back(std::make_unique<net::io_context>(1));
    tcp::acceptor acceptor(net::make_strand(*contexts.front()),
                           {net::ip::make_address("127.0.0.1"), 0});
    std::printf("bare handler listening on http://127.0.0.1:%u\n",
                acceptor.local_endpoint().port());
    std::fflush(stdout);
    accept(acceptor, contexts, 0);
    std::vector<std::thread> pool;
    for (auto& ctx : contexts)
        pool.emplace_back([&ioc = *ctx] {
            auto guard = net::make_work_guard(ioc);
            ioc.run();
        });
    for (auto& t : pool) t.join();
}
