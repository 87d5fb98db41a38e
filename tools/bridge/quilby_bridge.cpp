// quilby-bridge: the page's commands over standard input and output, for the web tests that
// run the page's real SQL against the real store. One JSON request per line,
//   {"id": <any>, "cmd": "<command>", "args": {...}}
// and one answer line per request, {"id": <same>, "ok": <reply>} or {"id": <same>, "error": "..."}.
// It runs the program's own dispatcher; the data folder follows the program's rule
// ($XDG_DATA_HOME/id.quilby.pos, else ~/.local/share/id.quilby.pos). Not installed.
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/app_handle.hpp"
#include "base/app_info.hpp"
#include "commands/dispatch.hpp"
#include "platform/system.hpp"

namespace {

using nlohmann::json;

json error_answer(json id, std::string text) {
    return json{{"id", std::move(id)}, {"error", std::move(text)}};
}

json answer(const std::string& line, quilby::AppHandle& app) {
    // Integers keep their exact 64-bit values: the reader stores them as integers, never as
    // doubles, and the writer prints them back digit for digit.
    json request = json::parse(line, nullptr, false);
    if (request.is_discarded()) return error_answer(nullptr, "Bad request: not a JSON text");
    if (!request.is_object()) return error_answer(nullptr, "Bad request: expected an object");
    json id = request.contains("id") ? request["id"] : json(nullptr);
    const auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string()) {
        return error_answer(std::move(id), "Bad request: `cmd` must be a string");
    }
    const auto args = request.find("args");
    const json no_args = json::object();
    const std::string& name = cmd->get_ref<const std::string&>();
    std::optional<quilby::Result<json>> reply;
    try {
        reply = quilby::dispatch_command(name, args == request.end() ? no_args : *args, app);
    } catch (const std::exception& e) {  // the bodies answer errors as values; this is a last guard
        return error_answer(std::move(id), std::string("Bridge: ") + e.what());
    }
    if (!reply) return error_answer(std::move(id), quilby::command_not_found(name));
    if (!reply->has_value()) return error_answer(std::move(id), std::move(reply->error()));
    return json{{"id", std::move(id)}, {"ok", std::move(**reply)}};
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    quilby::AppHandle app(quilby::platform::app_data_dir(quilby::APP_IDENTIFIER));
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // Invalid UTF-8 in a text is replaced, never thrown.
        std::cout << answer(line, app).dump(-1, ' ', false, json::error_handler_t::replace) << '\n'
                  << std::flush;
    }
    return 0;
}
