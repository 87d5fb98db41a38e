#include "platform/user_dirs.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/system.hpp"

namespace quilby::platform {
namespace {

std::filesystem::path config_home() {
    const char* v = std::getenv("XDG_CONFIG_HOME");
    if (v != nullptr && *v == '/') return v;
    return home_dir() / ".config";
}

struct DirNames {
    std::string_view key;
    std::string_view fallback;
};

DirNames names(UserDir which) {
    switch (which) {
        case UserDir::documents:
            return {"XDG_DOCUMENTS_DIR", "Documents"};
        case UserDir::downloads:
            return {"XDG_DOWNLOAD_DIR", "Downloads"};
        case UserDir::desktop:
            return {"XDG_DESKTOP_DIR", "Desktop"};
    }
    return {"", ""};
}

std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::optional<std::filesystem::path> parse_user_dirs_entry(std::string_view file_text,
                                                           std::string_view key,
                                                           const std::filesystem::path& home) {
    std::optional<std::filesystem::path> found;
    std::istringstream in{std::string(file_text)};
    for (std::string line; std::getline(in, line);) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos || trim(std::string_view(t).substr(0, eq)) != key) continue;
        std::string value = trim(std::string_view(t).substr(eq + 1));
        // The file's format: a double-quoted value that is "$HOME/..." or an absolute path.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        std::filesystem::path p;
        if (value == "$HOME") {
            p = home;
        } else if (value.starts_with("$HOME/")) {
            p = home / value.substr(6);
        } else if (value.starts_with('/')) {
            p = value;
        } else {
            continue;
        }
        found = p.lexically_normal();  // the last valid line wins, as when the shell sources it
    }
    return found;
}

std::filesystem::path user_dir(UserDir which) {
    const auto home = home_dir();
    const DirNames n = names(which);
    std::ifstream in(config_home() / "user-dirs.dirs");
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        if (auto p = parse_user_dirs_entry(text.str(), n.key, home)) {
            const auto normal_home = home.lexically_normal();
            auto stripped = [](std::filesystem::path x) {
                std::string s = x.string();
                while (s.size() > 1 && s.back() == '/') s.pop_back();
                return s;
            };
            if (stripped(*p) != stripped(normal_home) && p->string() != "/") return *p;
        }
    }
    return home / n.fallback;
}

}  // namespace quilby::platform
