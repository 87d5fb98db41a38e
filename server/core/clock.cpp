/*
 * Reads the system clock and adds a stored offset. Setting the time stores only the difference, so
 * the clock runs on from there; while not settable, the offset stays 0.
 */
#include "core/clock.hpp"

#include <chrono>

namespace quilby::server {
namespace {
int64_t system_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

int64_t Clock::now_ms() const { return system_ms() + offset_ms_.load(); }

bool Clock::set_ms(int64_t epoch_ms) {
    if (!settable_) return false;
    offset_ms_.store(epoch_ms - system_ms());
    return true;
}

bool Clock::advance_ms(int64_t delta_ms) {
    if (!settable_) return false;
    offset_ms_.fetch_add(delta_ms);
    return true;
}

}  // namespace quilby::server
