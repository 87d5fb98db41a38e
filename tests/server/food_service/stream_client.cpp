/*
 * Reads an HTTP answer piece by piece as it arrives, for streams that may never end. open() sends
 * the request and waits for the head; read_until() then collects bytes, and decode() moves what is
 * complete from raw_ into head_ and text_. Bytes of an unfinished head or chunk stay in raw_ until
 * the next read.
 */
#include "server/food_service/stream_client.hpp"

#include <boost/asio/write.hpp>

namespace quilby::server::testing {

StreamClient::StreamClient() : socket_(ioc_) {}

int StreamClient::open(uint16_t port, const std::string& target, const Headers& headers) {
    socket_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
    request += "\r\n";
    net::write(socket_, net::buffer(request));
    read_until([&](const std::string&) { return !head_.empty(); });
    // In "HTTP/1.1 200" the code fills positions 9 to 11, so at least 12 characters are needed.
    if (head_.size() < 12) return 0;
    return std::stoi(head_.substr(9, 3));
}

void StreamClient::decode() {
    if (head_.empty()) {
        const auto end = raw_.find("\r\n\r\n");
        if (end == std::string::npos) return;
        head_ = raw_.substr(0, end + 4);
        raw_.erase(0, end + 4);
        // A refusal is a plain answer: its body is the rest.
        if (head_.find("Transfer-Encoding: chunked") == std::string::npos) {
            text_ += raw_;
            raw_.clear();
            return;
        }
    }
    if (head_.find("Transfer-Encoding: chunked") == std::string::npos) {
        text_ += raw_;
        raw_.clear();
        return;
    }
    while (true) {
        const auto line = raw_.find("\r\n");
        if (line == std::string::npos) return;
        const size_t size = std::stoul(raw_.substr(0, line), nullptr, 16);
        // Waits for the whole chunk: "5\r\nhello\r\n" needs 1 + 2 + 5 + 2 = 10 bytes.
        if (raw_.size() < line + 2 + size + 2) return;
        text_ += raw_.substr(line + 2, size);
        raw_.erase(0, line + 2 + size + 2);
    }
}

const std::string& StreamClient::read_until(const std::function<bool(const std::string&)>& done,
                                            int wait_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    std::array<char, 4096> chunk{};
    while (!closed_ && !done(text_) && std::chrono::steady_clock::now() < deadline) {
        bool finished = false;
        socket_.async_read_some(net::buffer(chunk), [&](beast::error_code ec, size_t n) {
            raw_.append(chunk.data(), n);
            closed_ = closed_ || static_cast<bool>(ec);
            finished = true;
        });
        ioc_.restart();
        ioc_.run_until(deadline);
        // The pending read still refers to `chunk` and `finished`, so it is cancelled and its
        // handler run before they go out of scope.
        if (!finished) {
            socket_.cancel();
            ioc_.restart();
            ioc_.run();
        }
        decode();
    }
    return text_;
}

void StreamClient::close() {
    beast::error_code ec;
    socket_.shutdown(tcp::socket::shutdown_both, ec);
    socket_.close(ec);
}

}  // namespace quilby::server::testing
