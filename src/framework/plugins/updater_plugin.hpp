#pragma once
// The page's side of self-updates: check, download (verified), install. The network work runs
// on a worker thread; the offer and the verified package live here, on the window thread.
#include <memory>
#include <optional>

#include "framework/plugins/plugin.hpp"
#include "framework/plugins/process_control.hpp"
#include "framework/updater/updater.hpp"

namespace quilby::framework::plugins {

class UpdaterPlugin : public Plugin {
  public:
    UpdaterPlugin(Result<updater::UpdaterSettings> settings, ProcessControl control)
        : settings_(std::move(settings)), control_(std::move(control)) {}

    std::map<std::string, CommandBody> commands() override;

  private:
    void check(Reply reply);
    void download(bool then_install, Reply reply);
    void install(Reply reply);
    /** Only one update step at a time: a second check or download would race the first. */
    bool begin(Reply& reply);

    Result<updater::UpdaterSettings> settings_;
    ProcessControl control_;
    bool busy_ = false;
    std::optional<updater::UpdateOffer> offer_;
    std::shared_ptr<updater::VerifiedPackage> package_;
};

}  // namespace quilby::framework::plugins
