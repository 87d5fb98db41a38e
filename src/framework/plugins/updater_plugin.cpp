/*
 * Runs the update steps for the page: check stores an offer, download turns that offer into a
 * verified package, and install consumes the package and ends the program. check and download do
 * their slow work in the background on copies of the settings and offer, then store the result in
 * their completion callbacks. busy_ is set by begin and cleared first thing in those callbacks, so
 * a failed step does not block the next one.
 */
#include "framework/plugins/updater_plugin.hpp"

#include "framework/plugins/background.hpp"

namespace quilby::framework::plugins {

using nlohmann::json;
using updater::UpdateOffer;
using updater::VerifiedPackage;

// On false the reply has already been answered and the caller must just return. It is taken by
// reference so that on true the caller can still move it into its callback.
bool UpdaterPlugin::begin(Reply& reply) {
    if (!settings_) {
        reply(fail("updates are off: " + settings_.error()));
        return false;
    }
    if (busy_) {
        reply(fail("an update step is already running"));
        return false;
    }
    busy_ = true;
    return true;
}

void UpdaterPlugin::check(Reply reply) {
    if (!begin(reply)) return;
    using Answer = Result<std::optional<UpdateOffer>>;
    run_in_background<Answer>(
        [settings = *settings_]() { return updater::check_for_update(settings); },
        [this, reply = std::move(reply)](Answer answer) {
            busy_ = false;
            // A failed check leaves the earlier offer and package as they were.
            if (!answer) return reply(fail(answer.error()));
            // A new check replaces what an older one offered and anything downloaded for it.
            offer_ = *answer;
            package_.reset();
            reply(offer_ ? offer_->to_json() : json(nullptr));
        });
}

void UpdaterPlugin::download(bool then_install, Reply reply) {
    // Tested before begin, which would otherwise set busy_ with no callback to clear it.
    if (!offer_) return reply(fail("no update is offered: check for one first"));
    if (!begin(reply)) return;
    // The package travels in a shared_ptr: the result type must be copyable.
    using Answer = Result<std::shared_ptr<VerifiedPackage>>;
    run_in_background<Answer>(
        [settings = *settings_, offer = *offer_]() -> Answer {
            auto p = updater::download_verified(settings, offer);
            if (!p) return fail(p.error());
            return std::make_shared<VerifiedPackage>(std::move(*p));
        },
        [this, then_install, reply = std::move(reply)](Answer answer) {
            // Must be cleared before install is called below, because install refuses to run while
            // busy_ is set.
            busy_ = false;
            if (!answer) return reply(fail(answer.error()));
            package_ = std::move(*answer);
            if (then_install) return install(reply);
            reply(json(nullptr));
        });
}

void UpdaterPlugin::install(Reply reply) {
    if (!package_) return reply(fail("no verified update is downloaded: download it first"));
    if (busy_) return reply(fail("an update step is already running"));
    // Moved out of the member, so a package is used once; if the installer fails to start, the
    // page has to download again.
    const std::shared_ptr<VerifiedPackage> package = std::move(package_);
    auto started = updater::start_installer(std::move(*package));
    if (!started) return reply(fail(started.error()));
    // Answered before exit, since nothing after that call would run.
    reply(json(nullptr));
    // The installer replaces this program; it must not be running meanwhile.
    control_.exit(0);
}

// These bodies receive the Reply itself instead of returning a result, because check and download
// answer after the body has returned.
std::map<std::string, CommandBody> UpdaterPlugin::commands() {
    std::map<std::string, CommandBody> c;
    c["check"] = [this](const json&, const CommandCaller&, Reply reply) {
        check(std::move(reply));
    };
    c["download"] = [this](const json&, const CommandCaller&, Reply reply) {
        download(false, std::move(reply));
    };
    c["install"] = [this](const json&, const CommandCaller&, Reply reply) {
        install(std::move(reply));
    };
    c["download_and_install"] = [this](const json&, const CommandCaller&, Reply reply) {
        download(true, std::move(reply));
    };
    return c;
}

}  // namespace quilby::framework::plugins
