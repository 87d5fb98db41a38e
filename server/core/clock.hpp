#pragma once
// The server's one source of "now". In test mode a control moves it, so expiries and day
// boundaries can be tested without waiting; time keeps running from wherever it was put.
#include <atomic>
#include <cstdint>

namespace quilby::server {

class Clock {
  public:
    explicit Clock(bool settable) : settable_(settable) {}

    // Milliseconds since the Unix epoch.
    int64_t now_ms() const;
    bool settable() const { return settable_; }

    // Only in test mode; otherwise they do nothing and answer false.
    bool set_ms(int64_t epoch_ms);
    bool advance_ms(int64_t delta_ms);

  private:
    const bool settable_;
    std::atomic<int64_t> offset_ms_{0};
};

}  // namespace quilby::server
