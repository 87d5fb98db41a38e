/*
 * Serves fixed bodies over real TLS on a loopback port, so a client can be tested against a true
 * HTTPS server on the same machine. The constructor loads the certificate, opens the port and
 * starts a thread; from then on url() gives addresses and serve() fills the table of paths. The
 * thread takes one connection at a time, sends one response and closes it. The table is shared
 * between that thread and the test, under `mutex_`. The destructor raises `stop_` and waits for
 * the thread.
 */
#include "https_test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>

namespace quilby::test {

HttpsTestServer::HttpsTestServer(const std::filesystem::path& cert,
                                 const std::filesystem::path& key) {
    ctx_.reset(SSL_CTX_new(TLS_server_method()));
    if (!ctx_ || SSL_CTX_use_certificate_chain_file(ctx_.get(), cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx_.get(), key.c_str(), SSL_FILETYPE_PEM) != 1) {
        throw std::runtime_error("test server: certificate or key not usable");
    }
    listener_.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, so servers running side by side do not collide.
    // getsockname() below writes the chosen port back into `addr`.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listener_.fd < 0 ||
        ::bind(listener_.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_.fd, 8) != 0 ||
        ::getsockname(listener_.fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // No thread runs yet at this point. The destructor of a half-built object is not called,
        // but `listener_` is a finished member and closes its own socket.
        throw std::runtime_error("test server: cannot listen on a loopback port");
    }
    port_ = ntohs(addr.sin_port);
    // Started last, because the loop uses the context and the socket from its first round.
    thread_ = std::thread([this] { loop(); });
}

HttpsTestServer::FdClose::~FdClose() {
    if (fd >= 0) ::close(fd);
}

HttpsTestServer::~HttpsTestServer() {
    // The thread uses the members, so it has to end before they are destroyed. An idle loop sees
    // the flag within about 100 ms; a connection being answered is finished first.
    stop_ = true;
    thread_.join();
}

std::string HttpsTestServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpsTestServer::serve(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    // A second call for the same path replaces the body, and it may come while the server is
    // running.
    routes_[path] = std::move(body);
}

void HttpsTestServer::loop() {
    while (!stop_) {
        pollfd p{listener_.fd, POLLIN, 0};
        // The time limit brings the loop back to look at `stop_` even when no client comes.
        // Timeouts and interrupted waits both just start the next round.
        if (::poll(&p, 1, 100) <= 0) continue;
        const int fd = ::accept4(listener_.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // A stuck client cannot hold the server: every read and write gives up after 5 s.
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        // The TLS object is released inside answer(), before its socket is closed here.
        answer(fd);
        ::close(fd);
    }
}

void HttpsTestServer::answer(int fd) {
    const std::unique_ptr<SSL, decltype(&SSL_free)> owned(SSL_new(ctx_.get()), &SSL_free);
    SSL* ssl = owned.get();
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
        std::string request;
        char buf[4096];
        // Reads up to the blank line that ends the headers. The size limit stops a client that
        // never sends one; a request body is not waited for.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        std::string status = "404 Not Found";
        std::string body = "not found";
        const auto sp1 = request.find(' ');
        // The path lies between the first two spaces: in "GET /a HTTP/1.1" they are at 3 and 6,
        // which gives two characters from position 4, "/a". If there is no first space, the "not
        // found" value is passed on and the answer stays 404.
        const auto sp2 = sp1 == std::string::npos ? sp1 : request.find(' ', sp1 + 1);
        if (request.starts_with("GET ") && sp2 != std::string::npos) {
            const std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
            std::lock_guard lock(mutex_);
            if (const auto it = routes_.find(path); it != routes_.end()) {
                status = "200 OK";
                // Copied under the lock, which ends with this block, so a slow client does not
                // keep serve() waiting.
                body = it->second;
            }
        }
        const std::string head =
            "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
        const std::string out = head + body;
        size_t sent = 0;
        // One write may take only part of the data, so the loop goes on from what was sent and
        // gives up on an error.
        while (sent < out.size()) {
            const int n = SSL_write(ssl, out.data() + sent, static_cast<int>(out.size() - sent));
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        SSL_shutdown(ssl);
    }
    // OpenSSL keeps its errors in a queue per thread. What a failed handshake leaves there could
    // be mistaken for an error of the next connection.
    ERR_clear_error();
}

}  // namespace quilby::test
