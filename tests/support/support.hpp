#pragma once
// Helpers for the plugin tests: private temp folders and running real command-line tools.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quilby::test {

/** A fresh folder under the temp folder, removed with everything in it. */
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

/** Runs `args[0]` (looked up in PATH) in `cwd` without a shell; answers its exit status. */
int run_tool(const std::vector<std::string>& args, const std::filesystem::path& cwd = {});

std::string read_text(const std::filesystem::path& p);
void write_text(const std::filesystem::path& p, const std::string& text);

}  // namespace quilby::test
