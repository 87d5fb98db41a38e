#pragma once
// Native file choosers and message boxes. Each answers when the user does, without holding the
// window thread.
//
// Automated runs cannot click a dialog. QUILBY_DIALOG_SCRIPT, read only here, holds the answers
// instead, as JSON: one list per command, taken in order, e.g.
//   {"save": ["/tmp/out/a.csv", null], "ask": [true], "confirm": [false], "message": [null]}
// (null is a cancel). When it is set no dialog is shown; a command whose list has run out is
// refused. A scripted save answer counts as the user's pick, like a real one.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/plugins/fs_scope.hpp"
#include "framework/plugins/known_dirs.hpp"
#include "framework/plugins/plugin.hpp"

namespace quilby::framework::plugins {

inline constexpr const char* DIALOG_SCRIPT_ENV = "QUILBY_DIALOG_SCRIPT";

class DialogScript {
  public:
    /** Parses the setting's text; a malformed one is an error, not an empty script. */
    static Result<DialogScript> parse(std::string_view text);
    /** The next answer for `command`, or why there is none. */
    Result<nlohmann::json> next(const std::string& command);

  private:
    std::map<std::string, std::deque<nlohmann::json>> answers_;
};

class DialogPlugin : public Plugin {
  public:
    DialogPlugin(Application& app, std::shared_ptr<PickedPaths> picked, KnownDirs dirs,
                 std::optional<DialogScript> script)
        : app_(app),
          picked_(std::move(picked)),
          dirs_(std::move(dirs)),
          script_(std::move(script)) {}

    std::map<std::string, CommandBody> commands() override;

  private:
    void file_dialog(bool save, const nlohmann::json& args, const CommandCaller& caller,
                     Reply reply);
    void message_dialog(const std::string& kind, const nlohmann::json& args,
                        const CommandCaller& caller, Reply reply);
    /** The picked save path, remembered so it may be written once. */
    Result<nlohmann::json> picked_save_path(const std::string& path);

    Application& app_;
    std::shared_ptr<PickedPaths> picked_;
    KnownDirs dirs_;
    std::optional<DialogScript> script_;
};

}  // namespace quilby::framework::plugins
