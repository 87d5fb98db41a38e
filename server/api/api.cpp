#include "api/api.hpp"

#include "api/sessions.hpp"

namespace quilby::server {

void Api::open(http::verb method, const std::string& path, Handler handler) {
    router_.add(method, std::string(API_PREFIX) + path, std::move(handler));
}

void Api::root(http::verb method, const std::string& path, Handler handler) {
    router_.add(method, path, std::move(handler));
}

void Api::authed(http::verb method, const std::string& path, AuthedHandler handler) {
    router_.add(method, std::string(API_PREFIX) + path,
                [&s = services_, handler = std::move(handler)](Exchange& ex) -> Outcome {
                    auto principal = authenticate(s, ex);
                    if (!principal) return std::unexpected(principal.error());
                    return handler(ex, *principal);
                });
}

std::string bearer_token(const Exchange& ex) {
    const std::string value = ex.header("Authorization");
    constexpr std::string_view scheme = "Bearer ";
    if (value.size() <= scheme.size() || value.compare(0, scheme.size(), scheme) != 0) return {};
    return value.substr(scheme.size());
}

std::expected<Principal, HttpError> authenticate(Services& s, const Exchange& ex) {
    const std::string token = bearer_token(ex);
    if (token.empty()) return unauthorized("Token tidak ada");
    auto principal = s.store.read([&](Db& db) { return principal_for_token(db, s, token); });
    if (!principal) return principal;
    const std::string org = ex.header("X-Org-ID");
    if (!org.empty() && org != principal->org_id)
        return forbidden("Organisasi tidak sesuai dengan akun");
    return principal;
}

}  // namespace quilby::server
