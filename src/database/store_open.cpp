// db_init: opening the store.
#include <memory>
#include <system_error>

#include "database/commands.hpp"
#include "migrations/migrations.hpp"

namespace quilby::database {

Result<void> db_init(AppHandle& app) {
    // Only the first successful call does any work.
    if (app.try_state<DbState>()) return {};
    try {
        const std::filesystem::path& folder = app.data_dir();
        if (folder.empty()) return fail("AppData dir: no per-user data folder is known");

        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) return fail("Create dir: " + ec.message());

        std::filesystem::path db_path = folder / "quilby.db";
        auto writer = sqlite::open(db_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!writer) return fail("Open writer: " + writer.error());

        // From here on a failure closes the writer as `writer` goes, and nothing is registered.
        if (auto set = sqlite::run_script(writer->get(), CONNECTION_PRAGMAS); !set) {
            return fail("PRAGMA config: " + set.error());
        }
        if (auto migrated = migrations::run_migrations(writer->get()); !migrated) {
            return fail(migrated.error());
        }
        app.manage<DbState>(std::make_shared<DbState>(std::move(db_path), std::move(*writer)));
        return {};
    } catch (const std::exception& e) {
        return fail(std::string("Open writer: ") + e.what());
    }
}

}  // namespace quilby::database
