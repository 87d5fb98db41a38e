#pragma once
// The server's SQLite file: one writer behind a lock (every write is one transaction) and a
// pool of read-only connections, which WAL lets run beside the writer.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "store/db.hpp"

namespace quilby::server {

namespace detail {
template <class R>
R store_failure(std::string text) {
    using E = typename R::error_type;
    if constexpr (std::is_same_v<E, std::string>) {
        return std::unexpected(std::move(text));
    } else {
        return std::unexpected(E{500, std::move(text)});
    }
}
}  // namespace detail

class Store {
  public:
    class ReadScope;

    // Opens (creating when missing) the file, sets WAL and applies the migrations.
    static Result<std::unique_ptr<Store>> open(const std::string& path);

    // `f(Db&)` answers a std::expected; it runs inside BEGIN IMMEDIATE … COMMIT, and any
    // error answer (or exception) rolls everything back.
    template <class F>
    auto write(F&& f) -> std::invoke_result_t<F, Db&> {
        using R = std::invoke_result_t<F, Db&>;
        end_held_snapshot();
        const std::lock_guard lock(writer_mutex_);
        if (auto r = writer_.exec("BEGIN IMMEDIATE"); !r)
            return detail::store_failure<R>(r.error());
        // Counted once the transaction has ended, so whoever sees the new count reads after it.
        const CountWatched count{*this};
        try {
            R result = f(writer_);
            if (!result) {
                (void)writer_.exec("ROLLBACK");
                return result;
            }
            if (auto c = writer_.exec("COMMIT"); !c) {
                (void)writer_.exec("ROLLBACK");
                return detail::store_failure<R>(c.error());
            }
            return result;
        } catch (...) {
            (void)writer_.exec("ROLLBACK");
            throw;
        }
    }

    // Counts the write transactions that touched a row of any of `tables`, so what is kept
    // from them elsewhere knows when it may be stale. Once, before anything is served.
    Result<void> watch(std::span<const std::string_view> tables);
    uint64_t watched_count() const { return watched_count_.load(std::memory_order_acquire); }

    // `f(Db&)` for what is kept between requests: answers f's result with the watched count it
    // may be kept under, or none when the reads began before the count could be taken (the
    // request's snapshot was already fixed).
    template <class F>
    auto read_to_keep(F&& f) -> std::pair<std::invoke_result_t<F, Db&>, std::optional<uint64_t>> {
        using R = std::invoke_result_t<F, Db&>;
        std::optional<uint64_t> count;
        R result = read([&](Db& db) -> R {
            if (!db.snapshot_taken()) count = watched_count();
            return f(db);
        });
        return {std::move(result), count};
    }

    // `f(Db&)` on an idle read-only connection (one is opened when none is idle), or on the
    // reader a ReadScope holds for this thread.
    template <class F>
    auto read(F&& f) -> std::invoke_result_t<F, Db&> {
        using R = std::invoke_result_t<F, Db&>;
        if (Db* held = held_reader()) return f(*held);
        auto reader = take_reader();
        if (!reader) return detail::store_failure<R>(reader.error());
        struct Return {
            Store& store;
            std::unique_ptr<Db>& db;
            ~Return() { store.give_back(std::move(db)); }
        } back{*this, *reader};
        return f(**reader);
    }

  private:
    struct Key {
        explicit Key() = default;
    };

  public:
    Store(Key, std::string path, Db writer) : path_(std::move(path)), writer_(std::move(writer)) {}

  private:
    Result<std::unique_ptr<Db>> take_reader();
    void give_back(std::unique_ptr<Db> db);
    Db* held_reader();
    void end_held_snapshot();

    struct CountWatched {
        Store& store;
        ~CountWatched() {
            if (std::exchange(store.watched_touched_, false))
                store.watched_count_.fetch_add(1, std::memory_order_release);
        }
    };

    const std::string path_;
    std::mutex writer_mutex_;
    Db writer_;
    bool watched_touched_ = false;  // under the writer's lock
    std::atomic<uint64_t> watched_count_{0};
    std::mutex readers_mutex_;
    std::vector<std::unique_ptr<Db>> readers_;
};

// Holds one reader for the calling thread while it lives (taken at the first read): every read()
// on the thread runs on it, inside one read transaction, so a request's token check and its reads
// share one connection and one snapshot. A write() on the thread ends the snapshot first, so the
// reads after it see what it wrote.
class Store::ReadScope {
  public:
    explicit ReadScope(Store& store);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

  private:
    friend class Store;
    Db* reader();
    void end_snapshot();

    Store& store_;
    std::unique_ptr<Db> db_;
    bool in_snapshot_ = false;
    bool unavailable_ = false;
    ReadScope* outer_;
};

}  // namespace quilby::server
