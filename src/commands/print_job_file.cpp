/*
 * Puts a print job's bytes into a newly created file and hands them back through the same
 * descriptor. The prefix form of create passes a path generator to the general form, which opens
 * the file, wraps the descriptor in a JobFile and only then writes. From that point the object
 * owns both the descriptor and the name, so the file lasts as long as the object does.
 */
#include "commands/print_job_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/system.hpp"

namespace quilby {
namespace {

// A clash needs the same pid and nanosecond stamp; a few fresh stamps are plenty.
constexpr int kMaxNameAttempts = 8;

std::string errno_text(int err) { return std::strerror(err); }

Result<void> write_all(int fd, std::span<const std::uint8_t> bytes) {
    // A write may take fewer bytes than offered: if 600 of 1000 are taken, the next pass offers
    // the remaining 400.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno_text(errno));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace

std::filesystem::path make_receipt_temp_path(std::string_view prefix) {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    // A clock set before 1970 gives a negative count, which becomes 0 instead of wrapping to a
    // huge number.
    const auto stamp = ns < 0 ? 0ULL : static_cast<unsigned long long>(ns);
    std::string name(prefix);
    name += "_" + std::to_string(::getpid()) + "_" + std::to_string(stamp) + ".bin";
    return platform::temp_dir() / name;
}

Result<JobFile> JobFile::create(std::string_view prefix, std::span<const std::uint8_t> job) {
    return create([prefix] { return make_receipt_temp_path(prefix); }, job);
}

Result<JobFile> JobFile::create(const std::function<std::filesystem::path()>& next_path,
                                std::span<const std::uint8_t> job) {
    for (int attempt = 0;; ++attempt) {
        std::filesystem::path path = next_path();
        // Never reuse or follow what is already there: the temp folder is shared.
        const int fd =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Saved at once, since later calls may overwrite errno.
            const int err = errno;
            // Attempts 0 to 6 may retry after a clash; a clash on attempt 7 is reported like other
            // errors.
            if (err == EEXIST && attempt + 1 < kMaxNameAttempts) continue;
            return fail("Write tmp: " + errno_text(err));
        }
        JobFile file(std::move(path), platform::UniqueFd(fd));
        if (auto written = write_all(file.fd_.get(), job); !written) {
            return fail("Write tmp: " + written.error());  // the destructor removes the remains
        }
        return file;
    }
}

JobFile::~JobFile() {
    if (fd_) ::unlink(path_.c_str());  // nothing to do about a failure here
}

Result<std::vector<std::uint8_t>> JobFile::read_all() const {
    // This moves the file offset, but pread takes its own, so repeated calls still read from byte
    // 0.
    const off_t size = ::lseek(fd_.get(), 0, SEEK_END);
    if (size < 0) return fail(errno_text(errno));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd_.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno_text(errno));
        }
        // The file ended before the measured size; the resize below drops the unfilled tail.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace quilby
