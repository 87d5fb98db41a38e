/*
 * Serves the program's own pages to WebKit under a custom URI scheme. register_with ties the
 * scheme to a web context, after which WebKit calls on_request for each load and that forwards to
 * answer. answer accepts the host "localhost" alone, asks files_ for the path and replies either
 * with the bytes, type and optional content policy, or with a not-found error.
 */
#include "framework/scheme_handler.hpp"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <string>

#include "framework/application.hpp"
#include "framework/gobject_ptr.hpp"
#include "framework/web_files.hpp"

namespace quilby::framework {

void SchemeHandler::register_with(WebKitWebContext* context) {
    const std::string scheme(SCHEME);
    // The context keeps a bare pointer to this handler and has no destroy callback for it, so the
    // handler must outlive any request the context can still make.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), &SchemeHandler::on_request,
                                           this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Marks pages of this scheme as a secure origin, so WebKit does not treat them as insecure
    // content; the next call lets the scheme take part in cross-origin requests.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void SchemeHandler::on_request(WebKitURISchemeRequest* request, void* self) {
    static_cast<SchemeHandler*>(self)->answer(request);
}

void SchemeHandler::answer(WebKitURISchemeRequest* request) const {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // Parsing without the encoded flag decodes percent escapes, so "/a%20b.js" reaches serve as
    // "/a b.js". An address that does not parse has no host and ends as not found.
    GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
    const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
    // Copied, and the host compared, before the unref below frees the strings they come from.
    const std::string path = parsed ? g_uri_get_path(parsed) : "";
    const bool ours = host != nullptr && std::string_view(host) == "localhost";
    if (parsed) g_uri_unref(parsed);

    std::optional<web::WebAsset> asset;
    if (ours) asset = files_.serve(path);
    if (!asset) {
        GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }

    const auto size = static_cast<gint64>(asset->bytes.size());
    // g_bytes_new copies the data. WebKit may read the stream after this method returns, when
    // asset is already gone.
    GBytesPtr bytes(g_bytes_new(asset->bytes.data(), asset->bytes.size()));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_content_type(response.get(), asset->mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", asset->mime_type.c_str());
    if (asset->csp)
        soup_message_headers_append(headers, "Content-Security-Policy", asset->csp->c_str());
    // Takes ownership of the headers.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    // With a null reason phrase the standard text for 200 is used.
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    // WebKit takes its own reference to the response, so the local pointers may release theirs on
    // return.
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace quilby::framework
