#pragma once
// A value behind a mutual-exclusion lock that becomes unusable ("poisoned") when a holder
// leaves by an exception, so no later command works on a half-changed value.
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "base/result.hpp"

namespace quilby::database {

inline constexpr const char* POISONED_LOCK = "poisoned lock: another task failed inside";

template <class T>
class Locked {
  public:
    template <class... Args>
    explicit Locked(Args&&... args) : value_(std::forward<Args>(args)...) {}
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    /** Access to the value while the lock is held. */
    class Guard {
      public:
        Guard(Guard&&) noexcept = default;
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) {
                owner_->poisoned_ = true;
            }
        }
        T& operator*() const { return owner_->value_; }
        T* operator->() const { return &owner_->value_; }

      private:
        friend class Locked;
        Guard(Locked* owner, std::unique_lock<std::mutex> lock)
            : owner_(owner), lock_(std::move(lock)), exceptions_(std::uncaught_exceptions()) {}
        Locked* owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_;
    };

    /** Waits for the lock; fails with POISONED_LOCK when an earlier holder failed inside. */
    Result<Guard> lock() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (poisoned_) return fail(POISONED_LOCK);
        return Guard(this, std::move(lock));
    }

  private:
    std::mutex mutex_;
    bool poisoned_ = false;  // guarded by mutex_
    T value_;                // guarded by mutex_
};

}  // namespace quilby::database
