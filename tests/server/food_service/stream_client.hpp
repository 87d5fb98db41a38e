#pragma once
// A reader of the kitchen event stream over a real socket: the answer's head as sent, and the
// chunked body decoded into the stream's own text.
#include <functional>
#include <string>

#include "server/harness.hpp"

namespace quilby::server::testing {

class StreamClient {
  public:
    StreamClient();
    // Sends the GET; answers the status code (0 when no head arrived in time).
    int open(uint16_t port, const std::string& target, const Headers& headers);
    // Reads until `done(text so far)` holds or the wait ends; answers the decoded text.
    const std::string& read_until(const std::function<bool(const std::string&)>& done,
                                  int wait_ms = 3000);
    const std::string& head() const { return head_; }
    const std::string& text() const { return text_; }
    bool closed() const { return closed_; }
    void close();

  private:
    void decode();
    net::io_context ioc_;
    tcp::socket socket_;
    std::string raw_, head_, text_;
    bool closed_ = false;
};

}  // namespace quilby::server::testing
