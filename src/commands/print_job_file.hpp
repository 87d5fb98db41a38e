#pragma once
// The temporary file a print job travels through: created for this job alone and removed
// when the job is done.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "platform/unique_fd.hpp"

namespace quilby {

/** `<temp folder>/<prefix>_<pid>_<nanoseconds since 1970>.bin`. */
std::filesystem::path make_receipt_temp_path(std::string_view prefix);

class JobFile {
  public:
    /** Writes the job to a new file from make_receipt_temp_path; "Write tmp: " on failure. */
    static Result<JobFile> create(std::string_view prefix, std::span<const std::uint8_t> job);
    /** As create, with the names to try given by the caller; a name that exists is skipped. */
    static Result<JobFile> create(const std::function<std::filesystem::path()>& next_path,
                                  std::span<const std::uint8_t> job);

    JobFile(JobFile&&) noexcept = default;
    JobFile& operator=(JobFile&&) = delete;
    JobFile(const JobFile&) = delete;
    ~JobFile();

    const std::filesystem::path& path() const { return path_; }
    /** The file's bytes as written, read back through the descriptor we created it with. */
    Result<std::vector<std::uint8_t>> read_all() const;

  private:
    JobFile(std::filesystem::path path, platform::UniqueFd fd)
        : path_(std::move(path)), fd_(std::move(fd)) {}

    std::filesystem::path path_;
    platform::UniqueFd fd_;
};

}  // namespace quilby
