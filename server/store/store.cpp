#include "store/store.hpp"

#include <fmt/format.h>

#include <filesystem>

#include "store/migrations.hpp"

namespace quilby::server {

namespace {
thread_local Store::ReadScope* held_scope = nullptr;
}  // namespace

Result<std::unique_ptr<Store>> Store::open(const std::string& path) {
    // Memory statistics take a process-wide lock on every allocation, which the readers would
    // contend for; nothing here reads them. Refused (harmlessly) once SQLite has started.
    static const int memstatus_off = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)memstatus_off;
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    auto writer = Db::open(path, false);
    if (!writer) return fail(writer.error());
    if (auto r = writer->exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"); !r)
        return fail(r.error());
    if (auto r = apply_migrations(*writer); !r) return fail(r.error());
    return std::make_unique<Store>(Key{}, path, std::move(*writer));
}

Result<std::unique_ptr<Db>> Store::take_reader() {
    {
        const std::lock_guard lock(readers_mutex_);
        if (!readers_.empty()) {
            auto db = std::move(readers_.back());
            readers_.pop_back();
            return db;
        }
    }
    auto db = Db::open(path_, true);
    if (!db) return fail(db.error());
    return std::make_unique<Db>(std::move(*db));
}

void Store::give_back(std::unique_ptr<Db> db) {
    constexpr size_t MAX_IDLE = 8;
    const std::lock_guard lock(readers_mutex_);
    if (readers_.size() < MAX_IDLE) readers_.push_back(std::move(db));
}

Result<void> Store::watch(std::span<const std::string_view> tables) {
    const std::lock_guard lock(writer_mutex_);
    if (auto f = writer_.define_function("quilby_watched_row", [this] { watched_touched_ = true; });
        !f)
        return f;
    // Temporary triggers live on the writer alone, which makes every write of the server.
    for (const auto table : tables)
        for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
            const std::string sql = fmt::format(
                "CREATE TEMP TRIGGER IF NOT EXISTS watched_{0}_{1} AFTER {1} ON main.{0} "
                "BEGIN SELECT quilby_watched_row(); END;",
                table, event);
            if (auto r = writer_.exec(sql); !r) return r;
        }
    return {};
}

Db* Store::held_reader() {
    ReadScope* scope = held_scope;
    return scope && &scope->store_ == this ? scope->reader() : nullptr;
}

void Store::end_held_snapshot() {
    if (ReadScope* scope = held_scope; scope && &scope->store_ == this) scope->end_snapshot();
}

Store::ReadScope::ReadScope(Store& store) : store_(store), outer_(held_scope) { held_scope = this; }

Store::ReadScope::~ReadScope() {
    held_scope = outer_;
    if (!db_) return;
    end_snapshot();
    store_.give_back(std::move(db_));
}

Db* Store::ReadScope::reader() {
    // Taken at the first read: a request answered from what is kept needs none.
    if (!db_ && !unavailable_) {
        auto taken = store_.take_reader();
        if (!taken) {
            // The reads take their own, as outside a scope.
            unavailable_ = true;
            return nullptr;
        }
        db_ = std::move(*taken);
        in_snapshot_ = db_->run("BEGIN").has_value();
    }
    return db_.get();
}

void Store::ReadScope::end_snapshot() {
    if (in_snapshot_) (void)db_->run("COMMIT");
    in_snapshot_ = false;
}

}  // namespace quilby::server
