#pragma once
// Turns the router and the services into the hooks the listener calls: target parsing,
// CORS, dispatch, error bodies, the WebSocket's token check and the access log.
#include <memory>

#include "api/services.hpp"
#include "http/hooks.hpp"
#include "http/router.hpp"

namespace quilby::server {

std::shared_ptr<const HttpHooks> make_hooks(Services& s, const Router& router);

// Whether a browser origin may call the API ("http://localhost" allows any port of it).
bool origin_allowed(const std::vector<std::string>& allowed, std::string_view origin);

}  // namespace quilby::server
