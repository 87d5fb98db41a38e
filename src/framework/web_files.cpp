/*
 * Answers paths from a table of Brotli-compressed files held in memory. A request is looked up,
 * unpacked in full and given a media type, and HTML also gets a content security policy extended
 * with script hashes. Paths that cannot be delivered fall back to the index page, so type and
 * policy follow the file actually served, not the path asked for.
 */
#include "framework/web_files.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace quilby::web {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

// Unpacks in rounds of up to 64 KiB, as the size of the result is not known beforehand. Nothing is
// returned unless the stream ends properly.
std::optional<std::string> brotli_decode(std::span<const unsigned char> in) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!state) return std::nullopt;
    std::string out;
    std::array<uint8_t, 64 * 1024> buffer;
    size_t avail_in = in.size();
    const uint8_t* next_in = in.data();
    for (;;) {
        // The output window starts afresh each round, while avail_in and next_in carry on where
        // the decoder stopped.
        size_t avail_out = buffer.size();
        uint8_t* next_out = buffer.data();
        const auto r = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out,
                                                     &next_out, nullptr);
        // Append before looking at the result, because the last round delivers data together with
        // success.
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - avail_out);
        if (r == BROTLI_DECODER_RESULT_SUCCESS) return out;
        if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        // All input was supplied at once, so a request for more input also means failure.
        return std::nullopt;  // corrupt or truncated
    }
}

}  // namespace

std::string_view mime_type_for(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> types[] = {
        {".html", "text/html"},        {".js", "text/javascript"},
        {".mjs", "text/javascript"},   {".css", "text/css"},
        {".json", "application/json"}, {".png", "image/png"},
        {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},         {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},      {".webp", "image/webp"},
        {".woff2", "font/woff2"},      {".woff", "font/woff"},
        {".ttf", "font/ttf"},          {".otf", "font/otf"},
        {".wasm", "application/wasm"}, {".txt", "text/plain"},
        {".map", "application/json"},  {".webmanifest", "application/manifest+json"},
    };
    const auto dot = path.rfind('.');
    // The dot counts only within the last path segment: "/v1.2/readme" has no extension. The
    // comparison is case-sensitive, so ".PNG" gets the general type at the end.
    if (dot != std::string_view::npos && path.find('/', dot) == std::string_view::npos) {
        const auto ext = path.substr(dot);
        for (const auto& [e, type] : types) {
            if (e == ext) return type;
        }
    }
    return "application/octet-stream";
}

WebFileProvider::WebFileProvider(std::span<const EmbeddedWebFile> files,
                                 std::span<const HashSource> scripts,
                                 std::span<const PageInlineHashes> inline_hashes, std::string csp)
    : files_(files), scripts_(scripts), inline_hashes_(inline_hashes), csp_(std::move(csp)) {}

std::optional<std::string> WebFileProvider::decompressed(std::string_view path) const {
    // The binary search needs the table sorted by path in byte order; an entry out of place might
    // not be found.
    const auto it =
        std::lower_bound(files_.begin(), files_.end(), path,
                         [](const EmbeddedWebFile& f, std::string_view p) { return f.path < p; });
    if (it == files_.end() || it->path != path) return std::nullopt;
    return brotli_decode(it->content);
}

// Collects the script hashes shared by all pages and then those listed for this page. Each is
// preceded by a space, so the result can be attached directly to an existing source list.
std::string WebFileProvider::policy_for(std::string_view html_path) const {
    std::string extra;
    for (const auto& h : scripts_) {
        if (h.kind == HashSource::Kind::script && !h.text.empty()) (extra += ' ') += h.text;
    }
    for (const auto& page : inline_hashes_) {
        if (page.path != html_path) continue;
        for (const auto& h : page.hashes) (extra += ' ') += h;
    }
    // Hash sources go at the end of script-src, wherever that directive stands.
    std::string policy = csp_;
    const auto at = policy.find("script-src");
    // With no such directive one is added, starting with 'self' so that the page's own script
    // files stay allowed next to the hashes.
    if (at == std::string::npos) return policy + "; script-src 'self'" + extra;
    const auto end = policy.find(';', at);
    // Inserts before the closing semicolon, or at the end if there is none: "script-src 'self';
    // img-src *" becomes "script-src 'self' HASH; img-src *".
    policy.insert(end == std::string::npos ? policy.size() : end, extra);
    return policy;
}

std::optional<WebAsset> WebFileProvider::serve(std::string_view path) const {
    std::string_view served = path.empty() || path == "/" ? "/index.html" : path;
    auto bytes = decompressed(served);
    // An unknown path and an entry that does not unpack both land here. Only when the index page
    // fails too is there no answer.
    if (!bytes) {
        served = "/index.html";  // client-side routes
        bytes = decompressed(served);
        if (!bytes) return std::nullopt;
    }
    WebAsset asset{std::move(*bytes), std::string(mime_type_for(served)), std::nullopt};
    // Uses the served path: a client-side route such as "/settings" must get the hashes listed for
    // "/index.html", or that page's inline scripts would be blocked.
    if (asset.mime_type == "text/html") asset.csp = policy_for(served);
    return asset;
}

}  // namespace quilby::web
