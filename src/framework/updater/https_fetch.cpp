/*
 * Downloads over libcurl, handing the body out piece by piece while it counts bytes against a
 * limit. The streaming function sets up one handle per call and blocks until the transfer ends;
 * the variant that returns a whole string is the same transfer with a sink that appends. A refusal
 * by the limit or by the sink travels back through the shared transfer record, because a curl
 * callback can only signal that it failed, not why.
 */
#include "framework/updater/https_fetch.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>

namespace quilby::framework::updater {
namespace {

struct CurlCleanup {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// State for one transfer, reached from the C callback through its user pointer. The sink is
// borrowed, so it has to live until curl_easy_perform returns.
struct Transfer {
    std::size_t max_bytes;
    std::size_t received = 0;
    const std::function<Result<void>(std::string_view)>* sink;
    std::string error;
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The check comes before the sink sees the chunk, so nothing past the limit is delivered. With
    // a limit of 1000 and 900 received, a chunk of 100 passes and one of 101 is refused.
    if (t->received + n > t->max_bytes) {
        t->error = fmt::format("the answer is larger than {} bytes", t->max_bytes);
        // Any count other than n makes curl abort the transfer with a write error.
        return 0;
    }
    t->received += n;
    if (auto r = (*t->sink)(std::string_view(data, n)); !r) {
        t->error = r.error();
        return 0;
    }
    return n;
}

}  // namespace

void init_https() { curl_global_init(CURL_GLOBAL_DEFAULT); }

Result<void> https_stream(const std::string& url, const HttpsOptions& options,
                          std::size_t max_bytes,
                          const std::function<Result<void>(std::string_view chunk)>& sink) {
    if (!url.starts_with("https://")) {
        return fail(fmt::format("refused {}: updates are fetched over HTTPS only", url));
    }
    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) return fail("cannot start a download");
    CURL* c = curl.get();
    Transfer transfer{max_bytes, 0, &sink, {}};
    char error_buffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!options.ca_file.empty()) {
        // Only the given authority: nothing from the system's store on top of it.
        curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    // Keeps curl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_seconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.stall_seconds);
    // Turns HTTP statuses of 400 and above into errors, so an error page is not taken for the
    // body.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    // Refuses early when the server announces its length; on_data still counts the bytes for
    // answers that announce none.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
    curl_easy_setopt(c, CURLOPT_USERAGENT, options.user_agent.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_data);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        // The callback's own reason comes first, since curl would report just a failed write; the
        // generic text for the code is the last resort.
        const std::string why = !transfer.error.empty()   ? transfer.error
                                : error_buffer[0] != '\0' ? std::string(error_buffer)
                                                          : std::string(curl_easy_strerror(rc));
        return fail(fmt::format("download of {} failed: {}", url, why));
    }
    return {};
}

Result<std::string> https_get(const std::string& url, const HttpsOptions& options,
                              std::size_t max_bytes) {
    std::string body;
    const std::function<Result<void>(std::string_view)> sink =
        [&body](std::string_view chunk) -> Result<void> {
        body.append(chunk);
        return {};
    };
    if (auto r = https_stream(url, options, max_bytes, sink); !r) return fail(r.error());
    return body;
}

}  // namespace quilby::framework::updater
