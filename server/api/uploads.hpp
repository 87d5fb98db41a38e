#pragma once
// Files the pages upload, one helper for every upload endpoint; each endpoint names its field,
// its limit and the types it takes. The type is judged by the file's first bytes only (never
// its name or the type the client claims), the stored name is made here from 128 random bits
// (never the client's name or path), and the file is served back with that type and `nosniff`.
#include <span>
#include <string>
#include <string_view>

#include "api/services.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

enum class FileType { jpeg, png, webp };

inline constexpr FileType IMAGE_TYPES[] = {FileType::jpeg, FileType::png, FileType::webp};

struct UploadRule {
    std::string_view field;  // the multipart field that carries the file
    size_t max_bytes;
    std::span<const FileType> types;
};

struct UploadedFile {
    FileType type;
    std::string bytes;
};

// The rule's field of a multipart/form-data body: 413 over the limit, 400 when the field is
// missing or its content is none of the rule's types.
std::expected<UploadedFile, HttpError> read_upload(const Exchange& ex, const UploadRule& rule);

struct StoredUpload {
    std::string name;     // the fresh name the file is kept under
    std::string address;  // root-relative: the route's prefix and the name
};

// Stores the file under a fresh name, served at `prefix` + name by a route that calls
// serve_upload.
std::expected<StoredUpload, HttpError> store_upload(const Services& s, const UploadedFile& file,
                                                    std::string_view prefix = "/uploads/");

// GET <prefix>:name, without a session: stored names are unguessable.
Outcome serve_upload(Services& s, Exchange& ex);

}  // namespace quilby::server
