#pragma once
// The web interface's files, compiled into the program as brotli streams.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quilby::web {

struct EmbeddedWebFile {
    std::string_view path;                   // as the page requests it, beginning with "/"
    std::span<const unsigned char> content;  // one brotli stream
};

struct HashSource {
    enum class Kind { script, style };
    Kind kind;
    std::string_view text;  // 'sha256-<base64>'
};

struct PageInlineHashes {
    std::string_view path;
    std::span<const std::string_view> hashes;
};

// Generated at build time; EMBEDDED_WEB_FILES is sorted by path.
extern const std::span<const EmbeddedWebFile> EMBEDDED_WEB_FILES;
extern const std::span<const HashSource> SCRIPT_HASH_SOURCES;
extern const std::span<const PageInlineHashes> PAGE_INLINE_SCRIPT_HASHES;

/** A file ready to answer: decompressed bytes, content type and, for HTML, the policy. */
struct WebAsset {
    std::string bytes;
    std::string mime_type;
    std::optional<std::string> csp;
};

/** Serves the embedded files: exact-path lookup, fallback to "/index.html". */
class WebFileProvider {
  public:
    WebFileProvider(std::span<const EmbeddedWebFile> files, std::span<const HashSource> scripts,
                    std::span<const PageInlineHashes> inline_hashes, std::string csp);

    /** Exact path only; nullopt when absent or the stream is corrupt. */
    std::optional<std::string> decompressed(std::string_view path) const;
    /** What the web view gets for a request path (query and fragment already removed). */
    std::optional<WebAsset> serve(std::string_view path) const;
    /** The policy for an HTML file, with every script hash source in script-src. */
    std::string policy_for(std::string_view html_path) const;

  private:
    std::span<const EmbeddedWebFile> files_;
    std::span<const HashSource> scripts_;
    std::span<const PageInlineHashes> inline_hashes_;
    std::string csp_;
};

/** Content type from the file's extension. */
std::string_view mime_type_for(std::string_view path);

}  // namespace quilby::web
