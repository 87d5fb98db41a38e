#pragma once
// How endpoint families register their routes. `authed` routes get the request's principal:
// a live access token, and an "X-Org-ID" header (when sent) equal to the token's organisation.
#include <functional>
#include <initializer_list>
#include <string>

#include "api/principal.hpp"
#include "api/services.hpp"
#include "http/router.hpp"

namespace quilby::server {

using AuthedHandler = std::function<Outcome(Exchange&, const Principal&)>;

// Named handlers for route tables: the services come first, then the request (and, for authed
// routes, its principal).
using OpenFn = Outcome (*)(Services&, Exchange&);
using AuthedFn = Outcome (*)(Services&, Exchange&, const Principal&);

template <typename Fn>
struct Route {
    http::verb method;
    const char* path;
    Fn handler;
};

inline constexpr std::string_view API_PREFIX = "/api/v1";

class Api {
  public:
    Api(Router& router, Services& services) : router_(router), services_(services) {}

    // Paths are relative to /api/v1.
    void open(http::verb method, const std::string& path, Handler handler);
    void authed(http::verb method, const std::string& path, AuthedHandler handler);
    // Paths outside /api/v1 (health, downloads); no token.
    void root(http::verb method, const std::string& path, Handler handler);

    // A family's table of routes.
    void open(std::initializer_list<Route<OpenFn>> routes);
    void authed(std::initializer_list<Route<AuthedFn>> routes);
    void root(std::initializer_list<Route<OpenFn>> routes);

    Services& services() { return services_; }

  private:
    Router& router_;
    Services& services_;
};

// The bearer token's principal, with the organisation header checked.
std::expected<Principal, HttpError> authenticate(Services& s, const Exchange& ex);
// The principal of a live access token by its digest (a 401 when it is not accepted), kept
// between requests as long as nothing it was read from has changed.
std::expected<Principal, HttpError> signed_in_principal(Services& s, const std::string& digest);
std::string bearer_token(const Exchange& ex);

}  // namespace quilby::server
