#pragma once
// Checking for, downloading and installing a signed update. Each step is a plain blocking
// function of its inputs, so it can run on a worker thread; nothing unverified is ever run.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "framework/updater/https_fetch.hpp"
#include "framework/updater/minisign.hpp"

namespace quilby::framework::updater {

struct UpdaterSettings {
    std::vector<std::string> endpoints;
    /** The configured key; an error when the setting is not a valid minisign key, and then
     *  nothing is offered, downloaded or installed. */
    Result<PublicKey> key = fail("no update public key is configured");
    std::string current_version;
    std::string target;
    HttpsOptions https;
    std::filesystem::path work_dir;  // private download folders are made in here
    std::size_t max_manifest_bytes = 1024 * 1024;
    std::size_t max_package_bytes = std::size_t{1} << 30;

    /** From the plugin settings {"endpoints": [...], "pubkey": "..."}. */
    static Result<UpdaterSettings> from_config(const nlohmann::json& settings,
                                               std::string current_version,
                                               std::filesystem::path work_dir);
};

struct UpdateOffer {
    std::string version;
    std::string current_version;
    std::string notes;
    std::string date;
    std::string url;
    std::string signature;

    nlohmann::json to_json() const;
};

/** A downloaded package whose signature verified; its private folder goes with it unless the
 *  installer has been started from there. */
class VerifiedPackage {
  public:
    VerifiedPackage(std::filesystem::path dir, std::filesystem::path file, std::string version)
        : dir_(std::move(dir)), file_(std::move(file)), version_(std::move(version)) {}
    ~VerifiedPackage();
    VerifiedPackage(VerifiedPackage&& other) noexcept;
    VerifiedPackage& operator=(VerifiedPackage&&) = delete;
    VerifiedPackage(const VerifiedPackage&) = delete;

    const std::filesystem::path& file() const { return file_; }
    const std::string& version() const { return version_; }
    /** Keeps the folder: the installer runs from it. */
    void keep() { dir_.clear(); }

  private:
    std::filesystem::path dir_;
    std::filesystem::path file_;
    std::string version_;
};

/** The newer version the first answering endpoint offers, or none. */
Result<std::optional<UpdateOffer>> check_for_update(const UpdaterSettings& settings);

/** Downloads into a fresh private folder (mode 0700) and verifies while it streams in. */
Result<VerifiedPackage> download_verified(const UpdaterSettings& settings,
                                          const UpdateOffer& offer);

/** Makes the package executable by us only and starts it as the installer, detached. */
Result<pid_t> start_installer(VerifiedPackage package);

}  // namespace quilby::framework::updater
