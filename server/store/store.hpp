#pragma once
// The server's SQLite file: one writer behind a lock (every write is one transaction) and a
// pool of read-only connections, which WAL lets run beside the writer.
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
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
    Db* held_reader() const;
    void end_held_snapshot();

    const std::string path_;
    std::mutex writer_mutex_;
    Db writer_;
    std::mutex readers_mutex_;
    std::vector<std::unique_ptr<Db>> readers_;
};

// Holds one reader for the calling thread while it lives: every read() on the thread runs on
// it, inside one read transaction, so a request's token check and its reads share one
// connection and one snapshot. A write() on the thread ends the snapshot first, so the reads
// after it see what it wrote.
class Store::ReadScope {
  public:
    explicit ReadScope(Store& store);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

  private:
    friend class Store;
    void end_snapshot();

    Store& store_;
    std::unique_ptr<Db> db_;
    bool in_snapshot_ = false;
    ReadScope* outer_;
};

}  // namespace quilby::server
