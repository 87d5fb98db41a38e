/*
 * Routes a command name to its body and turns the outcome into JSON. dispatch_command compares the
 * names; run_db_command and run_print decode the arguments, and to_reply wraps typed results. The
 * statement commands need the DbState held by the AppHandle and are refused until it is
 * registered, while the print and system commands work without it.
 */
#include "commands/dispatch.hpp"

#include <fmt/format.h>

#include "base/app_info.hpp"
#include "commands/command_args.hpp"
#include "commands/print_commands.hpp"
#include "database/commands.hpp"
#include "platform/system.hpp"

namespace quilby {
namespace {

using database::DbState;
using nlohmann::json;

// The pointer is borrowed: the AppHandle keeps ownership of the state, so callers must not delete
// it.
Result<DbState*> managed_state(AppHandle& app, std::string_view cmd) {
    if (DbState* state = app.try_state<DbState>()) return state;
    return fail(
        fmt::format("state not managed for argument `state` on command `{}`: the local "
                    "store must be opened with db_init first",
                    cmd));
}

template <class T>
Result<json> to_reply(Result<T> r) {
    if (!r) return fail(std::move(r.error()));
    // A body without a result still has to answer JSON, so success becomes null. The branch is
    // chosen at compile time because a void result has no value to move.
    if constexpr (std::is_void_v<T>) {
        return json(nullptr);
    } else {
        return json(std::move(*r));
    }
}

// The state is looked up before the arguments are decoded, so a call made too early reports the
// unopened store even if its arguments are wrong too.
Result<json> run_db_command(std::string_view cmd, const json& args, AppHandle& app) {
    auto state = managed_state(app, cmd);
    if (!state) return fail(state.error());
    if (cmd == "db_execute" || cmd == "db_query") {
        auto sql = args::text(args, cmd, "sql");
        if (!sql) return fail(sql.error());
        auto params = args::value_array(args, cmd, "params");
        if (!params) return fail(params.error());
        if (cmd == "db_execute") return to_reply(database::db_execute(**state, *sql, *params));
        return to_reply(database::db_query(**state, *sql, *params));
    }
    // Both db_batch and db_tx arrive here and take the same path, with one list of statement
    // pairs.
    auto statements = args::statement_pairs(args, cmd, "statements");
    if (!statements) return fail(statements.error());
    return to_reply(database::db_batch(**state, *statements));
}

// The two print commands differ only in their payload, which is decoded first, so its error is
// reported before one about the port or baud rate. An absent baudRate is passed on as an empty
// optional for the print body to resolve.
Result<json> run_print(std::string_view cmd, const json& args) {
    const bool raw = cmd == "print_thermal_raw";
    std::vector<std::uint8_t> bytes;
    std::string text;
    if (raw) {
        auto b = args::byte_array(args, cmd, "bytes");
        if (!b) return fail(b.error());
        bytes = std::move(*b);
    } else {
        auto t = args::text(args, cmd, "text");
        if (!t) return fail(t.error());
        text = std::move(*t);
    }
    auto port = args::text(args, cmd, "port");
    if (!port) return fail(port.error());
    auto baud = args::optional_u32(args, cmd, "baudRate");
    if (!baud) return fail(baud.error());
    if (raw) return to_reply(print_thermal_raw(bytes, *port, *baud));
    return to_reply(print_thermal(text, *port, *baud));
}

}  // namespace

std::string command_not_found(std::string_view cmd) {
    return fmt::format("command {} not found", cmd);
}

std::optional<Result<json>> dispatch_command(std::string_view cmd, const json& args,
                                             AppHandle& app) {
    // Exact, case-sensitive names only.
    if (cmd == "db_init") return to_reply(database::db_init(app));
    if (cmd == "db_execute" || cmd == "db_query" || cmd == "db_batch" || cmd == "db_tx") {
        return run_db_command(cmd, args, app);
    }
    // These two values come without an error channel, so they are wrapped directly and skip
    // to_reply.
    if (cmd == "get_hostname") return json(platform::host_name());
    if (cmd == "get_app_version") return json(APP_VERSION);
    if (cmd == "list_serial_ports") return to_reply(list_serial_ports());
    if (cmd == "print_thermal" || cmd == "print_thermal_raw") return run_print(cmd, args);
    // Tells the caller that the name is not handled here, which differs from a handled command
    // that failed with an error text.
    return std::nullopt;
}

}  // namespace quilby
