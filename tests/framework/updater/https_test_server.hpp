#pragma once
// A small HTTPS server on a loopback port for the updater tests: it answers GET requests for
// the paths it was given, one connection at a time, until it is destroyed.
#include <openssl/ssl.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace quilby::test {

class HttpsTestServer {
  public:
    HttpsTestServer(const std::filesystem::path& cert, const std::filesystem::path& key);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const;
    void serve(const std::string& path, std::string body);

  private:
    void loop();
    void answer(int fd);

    struct CtxFree {
        void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
    };
    struct FdClose {
        int fd = -1;
        ~FdClose();
    };
    std::unique_ptr<SSL_CTX, CtxFree> ctx_;
    FdClose listener_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::map<std::string, std::string> routes_;
    std::thread thread_;
};

}  // namespace quilby::test
