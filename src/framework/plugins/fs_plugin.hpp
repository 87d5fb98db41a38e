#pragma once
// File commands, each checked against the file-system scope on the resolved path.
#include <memory>

#include "framework/plugins/fs_scope.hpp"
#include "framework/plugins/known_dirs.hpp"
#include "framework/plugins/plugin.hpp"

namespace quilby::framework::plugins {

class FsPlugin : public Plugin {
  public:
    FsPlugin(FsScope scope, KnownDirs dirs, std::shared_ptr<PickedPaths> picked)
        : scope_(std::move(scope)), dirs_(std::move(dirs)), picked_(std::move(picked)) {}

    std::map<std::string, CommandBody> commands() override;

  private:
    // Only writing a whole file may use a path picked in the save dialog.
    enum class Access { read, modify, write_file };
    /** The resolved path of argument `key` (with options.baseDir), or why it is refused. */
    Result<std::filesystem::path> checked_path(const nlohmann::json& args, const char* command,
                                               const char* key, const char* base_key,
                                               FollowLast follow, Access access);

    Result<nlohmann::json> write(const nlohmann::json& args, bool text);
    Result<nlohmann::json> read(const nlohmann::json& args, bool text);

    FsScope scope_;
    KnownDirs dirs_;
    std::shared_ptr<PickedPaths> picked_;
};

}  // namespace quilby::framework::plugins
