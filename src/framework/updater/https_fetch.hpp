#pragma once
// HTTPS only, certificates always verified, redirects only to HTTPS: what the updater fetches
// must come from the host it names, unaltered on the way.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quilby::framework::updater {

struct HttpsOptions {
    /** A certificate bundle to trust instead of the system's; empty for the system's. */
    std::string ca_file;
    long connect_timeout_seconds = 15;
    /** A transfer slower than one byte a second for this long is given up. */
    long stall_seconds = 30;
    std::string user_agent = "Quilby";
};

/** Calls curl_global_init once; call it on the main thread before any fetch starts. */
void init_https();

/** The whole body of `url`; more than `max_bytes` is refused. */
Result<std::string> https_get(const std::string& url, const HttpsOptions& options,
                              std::size_t max_bytes);

/** Streams the body of `url` into `sink`; a sink error or more than `max_bytes` stops it. */
Result<void> https_stream(const std::string& url, const HttpsOptions& options,
                          std::size_t max_bytes,
                          const std::function<Result<void>(std::string_view chunk)>& sink);

}  // namespace quilby::framework::updater
