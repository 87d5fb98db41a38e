/*
 * Joins routes to the router and puts the token check in front of the authed ones. The table
 * overloads bind the shared Services to plain function pointers and pass them to the single-route
 * overloads. An authed request goes through authenticate, which uses bearer_token and
 * signed_in_principal, and a failure there becomes the answer without the handler being called.
 */
#include "api/api.hpp"

#include "api/sessions.hpp"
#include "core/crypto.hpp"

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
                    // A read checks the token and reads on one connection, in one snapshot.
                    std::optional<Store::ReadScope> reads;
                    // Opened before authenticate and held until the handler returns, so both see
                    // the same snapshot. Other methods get no read scope here.
                    if (ex.method() == http::verb::get) reads.emplace(s.store);
                    auto principal = authenticate(s, ex);
                    if (!principal) return std::unexpected(principal.error());
                    return handler(ex, *principal);
                });
}

void Api::open(std::initializer_list<Route<OpenFn>> routes) {
    // The function pointer is copied out of r, since the list is gone by the time a request comes.
    // The services are held by reference and must outlive the routes.
    for (const auto& r : routes)
        open(r.method, r.path,
             [&s = services_, fn = r.handler](Exchange& ex) { return fn(s, ex); });
}

void Api::root(std::initializer_list<Route<OpenFn>> routes) {
    for (const auto& r : routes)
        root(r.method, r.path,
             [&s = services_, fn = r.handler](Exchange& ex) { return fn(s, ex); });
}

void Api::authed(std::initializer_list<Route<AuthedFn>> routes) {
    for (const auto& r : routes)
        authed(r.method, r.path,
               [&s = services_, fn = r.handler](Exchange& ex, const Principal& p) {
                   return fn(s, ex, p);
               });
}

std::string bearer_token(const Exchange& ex) {
    const std::string value = ex.header("Authorization");
    constexpr std::string_view scheme = "Bearer ";
    // The scheme is matched case-sensitively: "Bearer abc" gives "abc", while "bearer abc" and a
    // bare "Bearer " give empty text, which authenticate answers as a missing token.
    if (value.size() <= scheme.size() || value.compare(0, scheme.size(), scheme) != 0) return {};
    return value.substr(scheme.size());
}

std::expected<Principal, HttpError> signed_in_principal(Services& s, const std::string& digest) {
    if (auto kept = s.signed_in.principal(digest, s.now(), s.store.watched_count())) return *kept;
    auto [in, count] =
        s.store.read_to_keep([&](Db& db) { return signed_in_by_digest(db, s, digest); });
    if (!in) return std::unexpected(in.error());
    // Without a count from read_to_keep the principal is answered but not kept. Keeping it must
    // come before the return, which moves the principal out.
    if (count) s.signed_in.keep_principal(digest, in->principal, in->expires_ms, *count);
    return std::move(in->principal);
}

std::expected<Principal, HttpError> authenticate(Services& s, const Exchange& ex) {
    const std::string token = bearer_token(ex);
    if (token.empty()) return unauthorized("Token tidak ada");
    auto principal = signed_in_principal(s, token_digest(token));
    if (!principal) return std::unexpected(principal.error());
    const std::string org = ex.header("X-Org-ID");
    if (!org.empty() && org != principal->org_id)
        return forbidden("Organisasi tidak sesuai dengan akun");
    return std::move(*principal);
}

}  // namespace quilby::server
