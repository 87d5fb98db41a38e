/*
 * Gives a test its own temp folder by creating one and pointing $TMPDIR at it, then undoing both
 * on destruction. The variable is shared by the whole process, so overlapping objects must be
 * destroyed in reverse order.
 */
#pragma once
// Shared pieces of the printing tests: a private temp folder behind $TMPDIR.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quilby::testing {

/** A fresh folder that $TMPDIR points to while the object lives. */
class ScopedTempDir {
  public:
    ScopedTempDir() {
        // Looked up before $TMPDIR changes; mkdtemp then overwrites the X's in place, so the
        // string must be writable.
        std::string pattern = (std::filesystem::temp_directory_path() / "quilby-print-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
        // Copied because setenv may invalidate the pointer; an empty optional means the variable
        // was unset.
        if (const char* old = ::getenv("TMPDIR")) old_tmpdir_ = old;
        ::setenv("TMPDIR", path_.c_str(), 1);
    }
    ~ScopedTempDir() {
        if (old_tmpdir_) {
            ::setenv("TMPDIR", old_tmpdir_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }

  private:
    std::filesystem::path path_;
    std::optional<std::string> old_tmpdir_;
};

}  // namespace quilby::testing
