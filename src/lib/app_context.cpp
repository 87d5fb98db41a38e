/*
 * Turns the configuration texts and the embedded web files into one AppContext. The configuration
 * is parsed first because the file provider needs its content security policy, and both are then
 * moved into the result.
 */
#include "lib/app_context.hpp"

#include <stdexcept>

namespace quilby::config {
// Only declared here, so a definition elsewhere in the quilby::config namespace must give each one
// external linkage, or the link fails.
extern const std::string_view APP_JSON;
extern const std::string_view SECURITY_JSON;
extern const std::string_view UPDATER_JSON;
}  // namespace quilby::config

namespace quilby {

framework::AppContext build_app_context() {
    auto config = framework::parse_config(config::APP_JSON, config::SECURITY_JSON,
                                          config::UPDATER_JSON);
    // The return type has no room for an error, so a configuration that does not parse leaves as
    // an exception carrying the parser's message, and the caller has to handle it.
    if (!config) throw std::runtime_error(config.error());
    // Must come before the return: it reads config->csp, which the move below gives away. The
    // provider takes the policy as a std::string by value and so does not depend on config
    // afterwards.
    web::WebFileProvider files(web::EMBEDDED_WEB_FILES, web::SCRIPT_HASH_SOURCES,
                               web::PAGE_INLINE_SCRIPT_HASHES, config->csp);
    return framework::AppContext{std::move(*config), std::move(files)};
}

}  // namespace quilby
