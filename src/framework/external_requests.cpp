/*
 * Saves downloads under a cleaned, unused name in one folder, and tells web addresses from others.
 * Each download that starts in the context gets its own handlers; when its destination is due, the
 * offered name passes through safe_download_name and then free_path_in before WebKit receives the
 * path as a file URI.
 */
#include "framework/external_requests.hpp"

#include <fmt/format.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <system_error>

#include "framework/gobject_ptr.hpp"

namespace quilby::framework {
namespace {

namespace fs = std::filesystem;

// Numbering adds at most six bytes, as in " (999)", so the final name stays under the 255 bytes
// that Linux file systems commonly allow.
constexpr std::size_t MAX_NAME_BYTES = 180;
constexpr int MAX_NUMBERED = 999;

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
    const auto& folder = *static_cast<const fs::path*>(data);
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path path = free_path_in(folder, safe_download_name(suggested ? suggested : ""));
    GError* raw = nullptr;
    const GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, &raw));
    const GErrorPtr error(raw);
    if (!uri) {
        webkit_download_cancel(download);
        return TRUE;
    }
    // A file that appears at that name meanwhile fails the download rather than being replaced.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, uri.get());
    return TRUE;
}

void on_download_failed(WebKitDownload*, GError* error, gpointer) {
    std::fprintf(stderr, "download failed: %s\n", error ? error->message : "unknown error");
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
    g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
}

// The unsigned type matters: as negative signed values, the bytes of UTF-8 characters would fall
// below 0x20 and be replaced.
bool is_forbidden(unsigned char c) {
    return c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
           c == '"' || c == '<' || c == '>' || c == '|';
}

}  // namespace

// Separators are replaced before the ends are trimmed, so "../x" becomes ".._x" and then "_x". An
// empty name, or one of dots and blanks alone, becomes "download".
std::string safe_download_name(std::string_view offered) {
    std::string name;
    for (const unsigned char c : offered) name.push_back(is_forbidden(c) ? '_' : char(c));
    // Leading dots hide the file; trailing dots and blanks are dropped by Windows.
    const auto first = name.find_first_not_of(". \t");
    if (first == std::string::npos) return "download";
    name.erase(0, first);
    name.erase(name.find_last_not_of(". \t") + 1);
    if (name.size() > MAX_NAME_BYTES) {
        const auto dot = name.rfind('.');
        // An extension of up to ten bytes, dot included, survives the cut: a 200-byte name ending
        // in ".pdf" keeps 176 bytes of stem.
        const std::string ext =
            dot != std::string::npos && dot > 0 && name.size() - dot <= 10 ? name.substr(dot) : "";
        std::string stem = name.substr(0, MAX_NAME_BYTES - ext.size());
        // Never cut a UTF-8 sequence in half.
        while (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80)
            stem.pop_back();
        if (!stem.empty() && static_cast<unsigned char>(stem.back()) >= 0xC0) stem.pop_back();
        name = stem + ext;
    }
    return name;
}

// With "report.pdf" taken, the next try is "report (2).pdf". symlink_status does not follow links,
// so a link whose target is gone still counts as taken.
fs::path free_path_in(const fs::path& dir, const std::string& name) {
    const fs::path first = dir / name;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(first, ec))) return first;
    const fs::path stem = fs::path(name).stem(), ext = fs::path(name).extension();
    for (int n = 2; n <= MAX_NUMBERED; ++n) {
        const fs::path candidate = dir / fmt::format("{} ({}){}", stem.native(), n, ext.native());
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
    return first;  // every number taken: the download fails instead of replacing a file
}

// The handlers keep the address of the path, not a copy, so it must outlive the context's
// downloads.
void save_downloads_into(WebKitWebContext* context, const fs::path& downloads) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started),
                     const_cast<fs::path*>(&downloads));
}

bool is_web_address(std::string_view uri) {
    const GCharPtr scheme(g_uri_parse_scheme(std::string(uri).c_str()));
    if (!scheme) return false;
    const GCharPtr lower(g_ascii_strdown(scheme.get(), -1));
    const std::string_view s = lower.get();
    return s == "http" || s == "https";
}

}  // namespace quilby::framework
