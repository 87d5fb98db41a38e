/*
 * Takes an update from the configured settings to a running installer, in three separate steps.
 * The check yields an offer, the download turns that offer into a verified package, and the start
 * consumes the package. The configured key gates the first two steps, and the package object owns
 * the download folder, so an early return cleans up by itself. Ownership is given up only once the
 * installer process exists.
 */
#include "framework/updater/updater.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "framework/updater/manifest.hpp"
#include "framework/updater/semver.hpp"
#include "platform/unique_fd.hpp"

extern char** environ;

namespace quilby::framework::updater {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using Fd = quilby::platform::UniqueFd;

Result<fs::path> make_private_dir(const fs::path& parent) {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string,
    // and it holds the real folder name afterwards.
    std::string pattern = (parent / "quilby-update-XXXXXX").native();
    // mkdtemp makes the folder with mode 0700: nobody else can add or swap files in it.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return fail(fmt::format("cannot make a download folder in {}: {}", parent.native(),
                                std::strerror(errno)));
    }
    return fs::path(pattern);
}

}  // namespace

Result<UpdaterSettings> UpdaterSettings::from_config(const json& settings,
                                                     std::string current_version,
                                                     fs::path work_dir) {
    UpdaterSettings s;
    s.current_version = std::move(current_version);
    s.target = current_target();
    s.work_dir = std::move(work_dir);
    // Read from the member, because the parameter has been moved from by now.
    s.https.user_agent = "Quilby/" + s.current_version;
    if (!settings.is_object()) return fail("the updater has no settings");
    const auto endpoints = settings.find("endpoints");
    if (endpoints == settings.end() || !endpoints->is_array() || endpoints->empty()) {
        return fail("the updater has no endpoints");
    }
    // One bad endpoint rejects the whole configuration, even if others are usable.
    for (const auto& e : *endpoints) {
        if (!e.is_string()) return fail("an updater endpoint is not a text");
        const std::string url = e.get<std::string>();
        if (!url.starts_with("https://")) {
            return fail(fmt::format("the updater endpoint {} does not use HTTPS", url));
        }
        s.endpoints.push_back(url);
    }
    // A missing or invalid key does not fail here. The error stays in s.key, where the later steps
    // find it and report it as the reason why updates are off.
    const auto key = settings.find("pubkey");
    if (key != settings.end() && key->is_string()) {
        s.key = parse_public_key_setting(key->get<std::string>());
    }
    return s;
}

// An empty date or text becomes null, so the receiver can tell "not given" without testing for
// empty strings.
json UpdateOffer::to_json() const {
    return json{{"version", version},
                {"currentVersion", current_version},
                {"date", date.empty() ? json(nullptr) : json(date)},
                {"body", notes.empty() ? json(nullptr) : json(notes)}};
}

VerifiedPackage::~VerifiedPackage() {
    // An empty path means that the folder was kept or now belongs to another object.
    if (dir_.empty()) return;
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

VerifiedPackage::VerifiedPackage(VerifiedPackage&& other) noexcept
    : dir_(std::move(other.dir_)),
      file_(std::move(other.file_)),
      version_(std::move(other.version_)) {
    // A moved-from path has no guaranteed value. Without the clear, the old object could delete
    // the folder that the new one owns.
    other.dir_.clear();
}

Result<std::optional<UpdateOffer>> check_for_update(const UpdaterSettings& settings) {
    // Without a key nothing could be installed, so nothing is offered either.
    if (!settings.key) return fail(fmt::format("updates are off: {}", settings.key.error()));
    auto current = parse_semver(settings.current_version);
    if (!current) return fail(current.error());
    std::string errors;
    // Only a failed fetch moves on to the next endpoint. The first one that answers decides the
    // outcome, even when its manifest is malformed or offers nothing newer.
    for (const auto& endpoint : settings.endpoints) {
        auto body = https_get(endpoint, settings.https, settings.max_manifest_bytes);
        if (!body) {
            errors += (errors.empty() ? "" : "; ") + body.error();
            continue;
        }
        auto manifest = parse_update_manifest(*body, settings.target);
        if (!manifest) return fail(manifest.error());
        auto offered = parse_semver(manifest->version);
        if (!offered) return fail(fmt::format("the update manifest: {}", offered.error()));
        // Equal and older versions give no offer. Build data does not count, so 1.2.3+5 is no
        // update for 1.2.3.
        if (compare(*offered, *current) <= 0) return std::optional<UpdateOffer>{};
        return std::optional<UpdateOffer>(UpdateOffer{manifest->version, settings.current_version,
                                                      manifest->notes, manifest->pub_date,
                                                      manifest->url, manifest->signature});
    }
    return fail(errors.empty() ? "no update endpoint answered" : errors);
}

Result<VerifiedPackage> download_verified(const UpdaterSettings& settings,
                                          const UpdateOffer& offer) {
    if (!settings.key) return fail(fmt::format("updates are off: {}", settings.key.error()));
    // The signature is read first: a package that cannot verify is not even downloaded.
    auto signature = parse_signature(offer.signature);
    if (!signature) return fail(signature.error());
    // verify() makes the same comparison, but doing it here saves the whole download when the key
    // does not match.
    if (signature->key_id != settings.key->key_id) {
        return fail("the package is signed with another key than the configured one");
    }
    auto dir = make_private_dir(settings.work_dir);
    if (!dir) return fail(dir.error());
    // The object exists before the content is verified; it leaves this function only if every
    // later step succeeds.
    VerifiedPackage package(*dir, *dir / "installer",
                            offer.version);  // removes the folder on failure

    // O_EXCL insists on creating the file, and mode 0600 leaves it non-executable until
    // start_installer changes that.
    Fd fd(
        ::open(package.file().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return fail(fmt::format("cannot store the download: {}", std::strerror(errno)));
    ContentHasher hasher;
    const std::function<Result<void>(std::string_view)> sink =
        [&](std::string_view chunk) -> Result<void> {
        // Hashes the full chunk before the loop below shortens it.
        hasher.update(chunk);
        while (!chunk.empty()) {
            // write may store only part of the data: if 4096 of 16384 bytes are taken, the loop
            // goes round again with the remaining 12288. An interrupted call is simply repeated.
            const ssize_t n = ::write(fd.get(), chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                return fail(fmt::format("cannot store the download: {}", std::strerror(errno)));
            chunk.remove_prefix(static_cast<size_t>(n));
        }
        return {};
    };
    if (auto r = https_stream(offer.url, settings.https, settings.max_package_bytes, sink); !r) {
        return fail(r.error());
    }
    // Late write errors can surface at fsync or close, so both are checked. The file must also be
    // closed before it is run, since Linux refuses to execute a file that is open for writing.
    if (::fsync(fd.get()) != 0 || fd.close() != 0) {
        return fail(fmt::format("cannot store the download: {}", std::strerror(errno)));
    }
    // The hash is complete only now, after the last chunk. Until this succeeds, the stored bytes
    // count as unverified.
    if (auto v = verify(*settings.key, *signature, hasher.finish()); !v) return fail(v.error());
    return package;
}

// Takes the package by value, so on every failure the folder is removed when the parameter goes
// away.
Result<pid_t> start_installer(VerifiedPackage package) {
    if (::chmod(package.file().c_str(), 0700) != 0) {
        return fail(fmt::format("cannot prepare the installer: {}", std::strerror(errno)));
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: the installer carries on after this program has ended.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    std::string path = package.file().native();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns the error number itself instead of setting errno. After a successful
    // start the folder has to stay, because the installer runs from it.
    if (rc != 0) return fail(fmt::format("cannot start the installer: {}", std::strerror(rc)));
    package.keep();
    return pid;
}

}  // namespace quilby::framework::updater
