/*
 * Finds the handler for a request by comparing path segments with the stored routes. Patterns and
 * request paths pass through the same splitting, so both sides are compared in one form. Dispatch
 * matches without capturing while it weighs the candidates, then matches the winner again to fill
 * in the parameters. Routes stay in the order they were added, and that order settles ties.
 */
#include "http/router.hpp"

namespace quilby::server {

// Empty segments are dropped, so "/a//b/" gives "a" and "b", and "/" gives nothing. The parts are
// views into path, which must outlive them.
std::vector<std::string_view> Router::split(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start < path.size()) {
        if (path[start] == '/') {
            ++start;
            continue;
        }
        const auto end = path.find('/', start);
        parts.push_back(path.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

void Router::add(http::verb method, std::string pattern, Handler handler) {
    Route r{method, {}, std::move(handler)};
    for (const auto part : split(pattern)) r.segments.emplace_back(part);
    routes_.push_back(std::move(r));
}

// A failed match can leave earlier captures in params, so dispatch passes null until it has chosen
// a route.
bool Router::match(const Route& route, const std::vector<std::string_view>& parts,
                   std::map<std::string, std::string>* params) {
    if (route.segments.size() != parts.size()) return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& seg = route.segments[i];
        if (!seg.empty() && seg.front() == ':') {
            if (params) (*params)[seg.substr(1)] = std::string(parts[i]);
        } else if (seg != parts[i]) {
            return false;
        }
    }
    return true;
}

Outcome Router::dispatch(Exchange& ex) const {
    const auto parts = split(ex.path);
    bool path_known = false;
    // Literal segments win over parameters: the first exact route, else the first pattern.
    const Route* best = nullptr;
    size_t best_literals = 0;
    for (const auto& route : routes_) {
        if (!match(route, parts, nullptr)) continue;
        path_known = true;
        if (route.method != ex.method()) continue;
        size_t literals = 0;
        for (const auto& s : route.segments) literals += s.empty() || s.front() != ':';
        // For "/pin/list", the pattern "/pin/:id" scores 1 and the literal route 2, so the literal
        // one wins in either order. The strict comparison keeps the earlier route on a tie.
        if (!best || literals > best_literals) {
            best = &route;
            best_literals = literals;
        }
    }
    if (best) {
        match(*best, parts, &ex.params);
        return best->handler(ex);
    }
    if (path_known) return std::unexpected(HttpError{405, "Metode tidak didukung"});
    return not_found("Rute tidak ditemukan");
}

bool Router::knows_path(const std::string& path) const {
    const auto parts = split(path);
    for (const auto& route : routes_)
        if (match(route, parts, nullptr)) return true;
    return false;
}

}  // namespace quilby::server
