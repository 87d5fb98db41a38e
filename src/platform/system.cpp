#include "platform/system.hpp"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace quilby::platform {
namespace {

std::filesystem::path env_path(const char* name) {
    const char* value = std::getenv(name);
    // XDG says relative values are invalid and must be ignored.
    if (value == nullptr || *value == '\0' || *value != '/') return {};
    return value;
}

}  // namespace

std::filesystem::path home_dir() {
    if (auto home = env_path("HOME"); !home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "/";
}

std::filesystem::path app_data_dir(std::string_view identifier) {
    auto base = env_path("XDG_DATA_HOME");
    if (base.empty()) base = home_dir() / ".local" / "share";
    return base / identifier;
}

std::filesystem::path app_config_dir(std::string_view identifier) {
    auto base = env_path("XDG_CONFIG_HOME");
    if (base.empty()) base = home_dir() / ".config";
    return base / identifier;
}

std::filesystem::path temp_dir() {
    if (auto tmp = env_path("TMPDIR"); !tmp.empty()) return tmp;
    return "/tmp";
}

std::string host_name() {
    std::vector<char> buffer(HOST_NAME_MAX + 1, '\0');
    if (gethostname(buffer.data(), buffer.size() - 1) != 0 || buffer[0] == '\0') {
        return "unknown-desktop";
    }
    return std::string(buffer.data());
}

}  // namespace quilby::platform
