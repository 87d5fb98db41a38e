/*
 * Turns the built-in JSON texts and embedded web files into the one context the application runs
 * on. The configuration is parsed first because the file provider needs its content security
 * policy; the capability is resolved separately from its own text and the permission manifests.
 */
#include "app/app_context.hpp"

#include <span>
#include <stdexcept>
#include <string_view>

namespace quilby::config {
extern const std::string_view APP_JSON;
extern const std::string_view SECURITY_JSON;
extern const std::string_view UPDATER_JSON;
extern const std::string_view CAPABILITY_JSON;
extern const std::span<const std::string_view> PERMISSION_MANIFESTS;
}  // namespace quilby::config

namespace quilby {

framework::AppContext build_app_context() {
    auto config =
        framework::parse_config(config::APP_JSON, config::SECURITY_JSON, config::UPDATER_JSON);
    if (!config) throw std::runtime_error(config.error());
    web::WebFileProvider files(web::EMBEDDED_WEB_FILES, web::SCRIPT_HASH_SOURCES,
                               web::PAGE_INLINE_SCRIPT_HASHES, config->csp);
    auto capability =
        framework::resolve_capability(config::CAPABILITY_JSON, config::PERMISSION_MANIFESTS);
    if (!capability) throw std::runtime_error(capability.error());
    // The configuration may be moved only now, after the file provider has been built from its
    // csp.
    return framework::AppContext{std::move(*config), std::move(files), std::move(*capability)};
}

}  // namespace quilby
