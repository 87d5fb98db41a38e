/*
 * Cuts named fields out of a multipart/form-data body held in memory, recognises images by their
 * leading bytes, and keeps them on disk under generated names that it later serves or removes.
 * Reading goes from the Content-Type boundary through the part headers to a view into the request
 * body, which is copied only once the checks pass. On the way back, a name is looked up on disk
 * only if it has the exact shape that storing produces. TYPES ties the steps together: it gives
 * the extension when storing, the MIME type when serving and the label in error texts.
 */
#include "api/uploads.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "core/crypto.hpp"

namespace quilby::server {
namespace {

namespace fs = std::filesystem;

// One row per FileType. The extension carries no dot, since store_upload adds it and
// stored_name_type compares what follows it.
struct TypeInfo {
    FileType type;
    std::string_view extension;
    std::string_view mime;
    std::string_view label;
};

constexpr TypeInfo TYPES[] = {
    {FileType::jpeg, "jpg", "image/jpeg", "JPG"},
    {FileType::png, "png", "image/png", "PNG"},
    {FileType::webp, "webp", "image/webp", "WebP"},
};

// Dereferences the search result unchecked, so every FileType needs a row in TYPES; add both
// together.
const TypeInfo& info(FileType t) {
    return *std::find_if(std::begin(TYPES), std::end(TYPES),
                         [&](const TypeInfo& i) { return i.type == t; });
}

// Each length test comes before its comparison, so short or empty content simply has no type. For
// WebP, bytes 4 to 7 are the RIFF chunk size, which differs per file and is skipped.
std::optional<FileType> sniff(std::string_view b) {
    if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF") return FileType::jpeg;
    if (b.size() >= 8 && b.substr(0, 8) == "\x89PNG\r\n\x1A\n") return FileType::png;
    if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP")
        return FileType::webp;
    return std::nullopt;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Offset of the first match at or after `from`, ignoring ASCII case only; a `from` past the end is
// clamped, which keeps the iterator valid.
size_t find_nocase(std::string_view text, std::string_view what, size_t from = 0) {
    const auto it =
        std::search(text.begin() + std::min(from, text.size()), text.end(), what.begin(),
                    what.end(), [](char a, char b) { return lower(a) == lower(b); });
    return it == text.end() ? std::string_view::npos : static_cast<size_t>(it - text.begin());
}

std::string_view unquote(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

// The value of `key=` among the `;`-separated parameters of a header value.
std::optional<std::string_view> parameter(std::string_view value, std::string_view key) {
    size_t at = 0;
    // A hit counts only at the start of a parameter and directly before '='. In `filename="a.png";
    // name="photo"` the first hit for `name` lies inside `filename`, after an 'e', so the search
    // moves on to the second.
    while ((at = find_nocase(value, key, at)) != std::string_view::npos) {
        const bool starts =
            at == 0 || value[at - 1] == ';' || value[at - 1] == ' ' || value[at - 1] == '\t';
        const size_t eq = at + key.size();
        if (starts && eq < value.size() && value[eq] == '=') {
            std::string_view rest = value.substr(eq + 1);
            // A quoted value runs to the next quote, so a ';' inside it belongs to the value;
            // without a closing quote there is no value.
            if (!rest.empty() && rest.front() == '"') {
                const size_t close = rest.find('"', 1);
                if (close == std::string_view::npos) return std::nullopt;
                return rest.substr(1, close - 1);
            }
            return unquote(rest.substr(0, rest.find(';')));
        }
        at = eq;
    }
    return std::nullopt;
}

// The field's name in a part's headers ("Content-Disposition: form-data; name=…").
std::optional<std::string_view> part_name(std::string_view headers) {
    size_t line = 0;
    while (line < headers.size()) {
        size_t end = headers.find("\r\n", line);
        if (end == std::string_view::npos) end = headers.size();
        const std::string_view h = headers.substr(line, end - line);
        constexpr std::string_view CD = "content-disposition:";
        if (find_nocase(h, CD) == 0) return parameter(h.substr(CD.size()), "name");
        // Steps over the CRLF. After the last line this lands beyond the end, which ends the loop.
        line = end + 2;
    }
    return std::nullopt;
}

// The content of the named field of a multipart body; none when it is not there.
std::optional<std::string_view> field_content(std::string_view body, std::string_view boundary,
                                              std::string_view field) {
    const std::string delimiter = "--" + std::string(boundary);
    // Content ends at the CRLF before the next delimiter; that CRLF belongs to the delimiter, so
    // it is not part of the returned bytes.
    const std::string between = "\r\n" + delimiter;
    size_t pos = body.find(delimiter);
    while (pos != std::string_view::npos) {
        pos += delimiter.size();
        if (body.substr(pos, 2) != "\r\n") return std::nullopt;  // "--": the last one
        const size_t head_end = body.find("\r\n\r\n", pos + 2);
        if (head_end == std::string_view::npos) return std::nullopt;
        const size_t start = head_end + 4;
        const size_t next = body.find(between, start);
        // A part with no delimiter after it was cut short and is treated as absent rather than
        // returned incomplete.
        if (next == std::string_view::npos) return std::nullopt;
        if (part_name(body.substr(pos + 2, head_end - pos - 2)) == field)
            return body.substr(start, next - start);
        // Skips only the CRLF, so `pos` is again at a delimiter, as the top of the loop expects.
        // With `next` at 100, `pos` becomes 102, where the "--" starts.
        pos = next + 2;
    }
    return std::nullopt;
}

std::string type_list(std::span<const FileType> types) {
    std::string out;
    for (size_t i = 0; i < types.size(); ++i) {
        // Two types give "JPG atau PNG", three give "JPG, PNG, atau WebP".
        if (i > 0) out += i + 1 == types.size() ? (types.size() > 2 ? ", atau " : " atau ") : ", ";
        out += info(types[i]).label;
    }
    return out;
}

// Whole megabytes read as MB, everything else as KB rounded down: 5242880 gives "5 MB", 1572864
// gives "1536 KB".
std::string size_text(size_t bytes) {
    if (bytes % (1024 * 1024) == 0) return fmt::format("{} MB", bytes / (1024 * 1024));
    return fmt::format("{} KB", bytes / 1024);
}

// A stored name: 32 lower-case hex characters, a dot and one of the known extensions.
const TypeInfo* stored_name_type(std::string_view name) {
    const size_t dot = name.find('.');
    // The first dot must be at index 32, and what follows must equal an extension exactly. A name
    // that passes therefore holds no path separator, and "….jpg.part" fails.
    if (dot != 32) return nullptr;
    for (size_t i = 0; i < dot; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return nullptr;
    for (const auto& t : TYPES)
        if (name.substr(dot + 1) == t.extension) return &t;
    return nullptr;
}

std::expected<std::string, HttpError> form_boundary(const Exchange& ex) {
    const std::string content_type = ex.header("Content-Type");
    const auto boundary = find_nocase(content_type, "multipart/form-data") == 0
                              ? parameter(content_type, "boundary")
                              : std::nullopt;
    if (!boundary || boundary->empty() || boundary->size() > 200)
        return bad_request("Kirim file sebagai multipart/form-data");
    // Copied because the view points into `content_type`, which ends with this function.
    return std::string(*boundary);
}

// The stored name of an address "/uploads/<name>"; none for any other text.
std::optional<std::string_view> stored_name(std::string_view address) {
    constexpr std::string_view PREFIX = "/uploads/";
    if (!address.starts_with(PREFIX)) return std::nullopt;
    const std::string_view name = address.substr(PREFIX.size());
    if (!stored_name_type(name)) return std::nullopt;
    return name;
}

// Checks the name itself, because serve_upload hands over the route parameter as it came. The
// year-long immutable caching relies on a stored name never getting other contents; store_upload
// makes a new name each time.
Outcome reply_of_stored(const Services& s, std::string_view name) {
    const TypeInfo* type = stored_name_type(name);
    if (!type) return not_found("File tidak ditemukan");
    std::ifstream in(fs::path(s.config.uploads_dir) / std::string(name), std::ios::binary);
    if (!in) return not_found("File tidak ditemukan");
    Reply reply;
    reply.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    reply.content_type = std::string(type->mime);
    reply.headers = {{"X-Content-Type-Options", "nosniff"},
                     {"Cache-Control", "public, max-age=31536000, immutable"}};
    return reply;
}

}  // namespace

// Three outcomes: an error for a bad form or too long a text, an empty optional when the field is
// absent, and otherwise a copy of the text, which may be empty.
std::expected<std::optional<std::string>, HttpError> read_form_text(const Exchange& ex,
                                                                    std::string_view field,
                                                                    size_t max_bytes) {
    auto boundary = form_boundary(ex);
    if (!boundary) return std::unexpected(boundary.error());
    const auto content = field_content(ex.request.body(), *boundary, field);
    if (!content) return std::optional<std::string>{};
    if (content->size() > max_bytes)
        return bad_request(fmt::format("Kolom {} terlalu panjang", field));
    return std::optional<std::string>(std::string(*content));
}

// Size is judged before type, so an oversized file answers 413 whatever it contains. An empty file
// matches no signature and gets the format error.
std::expected<UploadedFile, HttpError> read_upload(const Exchange& ex, const UploadRule& rule) {
    auto boundary = form_boundary(ex);
    if (!boundary) return std::unexpected(boundary.error());
    const auto content = field_content(ex.request.body(), *boundary, rule.field);
    if (!content) return bad_request(fmt::format("File wajib dikirim di kolom {}", rule.field));
    if (content->size() > rule.max_bytes)
        return std::unexpected(HttpError{413, "Ukuran file maksimal " + size_text(rule.max_bytes)});
    const auto type = sniff(*content);
    if (!type || std::find(rule.types.begin(), rule.types.end(), *type) == rule.types.end())
        return bad_request("Format file harus " + type_list(rule.types));
    return UploadedFile{*type, std::string(*content)};
}

std::expected<std::string, HttpError> store_upload(const Services& s, const UploadedFile& file,
                                                   std::string_view prefix) {
    const fs::path dir = s.config.uploads_dir;
    std::error_code ec;
    // A folder that already exists is not an error here.
    fs::create_directories(dir, ec);
    if (ec) return internal("uploads folder: " + ec.message());
    // random_token(16) has to yield 32 lower-case hex characters, the shape stored_name_type
    // demands; any other form would be stored but never served.
    const std::string name = random_token(16) + "." + std::string(info(file.type).extension);
    // Written in the same folder as the final name, so the rename stays within one filesystem.
    const fs::path part = dir / (name + ".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
        // Also catches a file that could not be opened, since the stream is then already in a
        // failed state. The enclosing block closes the stream before the rename.
        if (!out.flush()) return internal("upload not written");
    }
    // Renamed only once whole, so a reader never sees half a file.
    fs::rename(part, dir / name, ec);
    if (ec) {
        fs::remove(part, ec);
        return internal("upload not stored");
    }
    return std::string(prefix) + name;
}

// A file already gone, or one that cannot be removed, is passed over silently; callers get no
// result to check.
void remove_upload(const Services& s, std::string_view address) {
    const auto name = stored_name(address);
    if (!name) return;
    std::error_code ec;
    fs::remove(fs::path(s.config.uploads_dir) / std::string(*name), ec);
}

// The route's pattern must define a `name` parameter.
Outcome serve_upload(Services& s, Exchange& ex) { return reply_of_stored(s, ex.params.at("name")); }

Outcome upload_reply(const Services& s, std::string_view address) {
    const auto name = stored_name(address);
    if (!name) return not_found("File tidak ditemukan");
    return reply_of_stored(s, *name);
}

}  // namespace quilby::server
