/*
 * Gives a test a working plugin host on throwaway folders and turns its callback interface into a
 * plain function call. The constructor makes the folders, registers the plugins on an Application
 * and creates the host from it. Exit and restart commands only leave a note in a shared
 * ProcessRecord, so the test process lives on and can check them. call() hands over a command
 * together with its window and page address, then runs the main loop until the answer is there.
 */
#pragma once
// A plugin host over the built-in capability with the user's folders in a temp folder, and a
// way to send it commands as the page of window "main" would.
#include <glib.h>

#include <memory>
#include <optional>
#include <string>

#include "app/app_context.hpp"
#include "framework/application.hpp"
#include "framework/plugins/plugin_host.hpp"
#include "support/support.hpp"

namespace quilby::test {

// The default sender address in call(); a test passes another one to act as a foreign page.
inline constexpr const char* OWN_PAGE = "quilby://localhost/index.html";

// `exit_code` stays empty until an exit is requested, which keeps "no exit" apart from "exit with
// 0".
struct ProcessRecord {
    std::optional<int> exit_code;
    int restarts = 0;
};

class PluginFixture {
  public:
    explicit PluginFixture(std::optional<framework::plugins::DialogScript> script = std::nullopt,
                           nlohmann::json updater = nlohmann::json::object()) {
        using framework::plugins::KnownDirs;
        for (const char* d :
             {"Documents", "Downloads", "Desktop", "config/id.quilby.pos", "data/id.quilby.pos"}) {
            std::filesystem::create_directories(home / d);
        }
        app.plugin("shell")
            .plugin("process")
            .plugin("dialog")
            .plugin("fs")
            .plugin("notification")
            .plugin("updater");
        // The capability is the real one, so tests meet the permissions the program has. The
        // process callbacks hold their own share of `record`, which keeps it alive as long as
        // either side needs it.
        framework::plugins::PluginHostSettings s{
            .capability = build_app_context().capability,
            .dirs =
                KnownDirs{home / "Documents", home / "Downloads", home / "Desktop",
                          home / "config/id.quilby.pos", home / "data/id.quilby.pos", home / "tmp"},
            .product_name = "Quilby",
            .version = "0.2.6",
            .identifier = "id.quilby.pos",
            .updater = std::move(updater),
            .process = {[r = record](int code) { r->exit_code = code; },
                        [r = record]() -> Result<void> {
                            ++r->restarts;
                            return {};
                        }},
            .dialog_script = std::move(script),
        };
        auto h = framework::plugins::PluginHost::create(app, std::move(s));
        // A constructor cannot return the error, so it is thrown and the test fails with its
        // message.
        if (!h) throw std::runtime_error(h.error());
        host = std::move(*h);
    }

    /** Sends one command and waits for its answer on the main loop. */
    Result<nlohmann::json> call(const std::string& cmd,
                                const nlohmann::json& args = nlohmann::json::object(),
                                const std::string& window = "main",
                                const std::string& uri = OWN_PAGE) {
        // The callback writes to this local by reference, which holds because the function does
        // not return before it is set. An answer given at once skips the loop. A command that is
        // never answered blocks the test for good.
        std::optional<Result<nlohmann::json>> answer;
        host->handle(cmd, args, framework::CommandCaller{window, uri},
                     [&answer](Result<nlohmann::json> r) { answer = std::move(r); });
        while (!answer) g_main_context_iteration(nullptr, TRUE);
        return std::move(*answer);
    }

    std::string path(const std::string& rel) const { return (home / rel).native(); }

    // Members are destroyed from the last up, so `host` goes before the `app` it was created from,
    // and `temp` goes last.
    TempDir temp;
    std::filesystem::path home = temp.path();
    std::shared_ptr<ProcessRecord> record = std::make_shared<ProcessRecord>();
    framework::Application app;
    std::unique_ptr<framework::plugins::PluginHost> host;
};

}  // namespace quilby::test
