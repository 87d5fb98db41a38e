/*
 * Treats paths purely as text, cutting them at "/" and putting them together again. join and
 * resolve first glue their parts into one string and then pass it through normalize, which does
 * the real clean-up. dirname, basename and extname instead cut at the last "/" without
 * normalising, after dropping trailing slashes, so "a/b/" is handled like "a/b".
 */
#include "framework/plugins/posix_path.hpp"

#include <vector>

namespace quilby::framework::plugins::posix_path {

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize(std::string_view path) {
    if (path.empty()) return ".";
    const bool absolute = is_absolute(path);
    const bool trailing = path.back() == '/';
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i <= path.size()) {
        // With no further "/", find gives npos; the clamp makes the rest of the path the last
        // segment and lets i step past the end.
        const size_t j = std::min(path.find('/', i), path.size());
        const std::string_view seg = path.substr(i, j - i);
        if (seg.empty() || seg == ".") {
            // skipped
        } else if (seg == "..") {
            // In "/a/../../b/" the first ".." removes "a" and the second is dropped at the root,
            // giving "/b/". The relative "a/../../b" must keep the second one and gives "../b"; a
            // kept ".." is not removed by a later one.
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(seg);
            }
        } else {
            parts.push_back(seg);
        }
        i = j + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) out += '/';
        out += parts[k];
    }
    // All segments cancelled out: "a/.." gives "." and "a/../" gives "./".
    if (out.empty()) return absolute ? "/" : (trailing ? "./" : ".");
    if (trailing && out != "/") out += '/';
    return out;
}

std::string join(std::span<const std::string> parts) {
    std::string joined;
    for (const auto& p : parts) {
        // A leading empty part would otherwise turn "a" into "/a".
        if (p.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += p;
    }
    return normalize(joined);
}

std::string resolve(std::span<const std::string> parts, std::string_view cwd) {
    std::string path;
    bool absolute = false;
    // For {"/x", "/z", "w"} path grows from "w" to "/z/w" and the loop stops before "/x".
    for (auto it = parts.rbegin(); it != parts.rend() && !absolute; ++it) {
        if (it->empty()) continue;
        path = path.empty() ? *it : *it + "/" + path;
        absolute = is_absolute(*it);
    }
    if (!absolute) path = path.empty() ? std::string(cwd) : std::string(cwd) + "/" + path;
    std::string out = normalize(path);
    // Unlike normalize, the result loses its trailing "/", except for the root itself.
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

namespace {

std::string_view strip_trailing(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

}  // namespace

std::string dirname(std::string_view path) {
    if (path.empty()) return ".";
    path = strip_trailing(path);
    if (path == "/") return "/";
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    std::string_view dir = strip_trailing(path.substr(0, slash));
    // "/a" has nothing before its slash, so its parent is the root.
    if (dir.empty()) return "/";
    return std::string(dir);
}

std::string basename(std::string_view path, std::string_view ext) {
    path = strip_trailing(path);
    if (path == "/") return "";
    const auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (!ext.empty() && name.size() > ext.size() && name.ends_with(ext)) {
        name.remove_suffix(ext.size());
    }
    return std::string(name);
}

std::string extname(std::string_view path) {
    const std::string name = basename(path);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return "";
    return name.substr(dot);
}

}  // namespace quilby::framework::plugins::posix_path
