#pragma once
// Files the pages upload, one helper for every upload endpoint; each endpoint names its field,
// its limit and the types it takes. The type is judged by the file's first bytes only (never
// its name or the type the client claims), the stored name is made here from 128 random bits
// (never the client's name or path), and the file is served back with that type and `nosniff`.
#include <optional>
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

// A text field of the same multipart body (at most `max_bytes`); none when it is not there.
std::expected<std::optional<std::string>, HttpError> read_form_text(const Exchange& ex,
                                                                    std::string_view field,
                                                                    size_t max_bytes = 200);

// Stores the file under a fresh name; answers its root-relative address: the prefix of the
// route that serves it through serve_upload ("/uploads/" unless told) and the name.
std::expected<std::string, HttpError> store_upload(const Services& s, const UploadedFile& file,
                                                   std::string_view prefix = "/uploads/");
// Removes a stored file by its address; anything else is left alone.
void remove_upload(const Services& s, std::string_view address);

// GET <prefix>:name, without a session: stored names are unguessable.
Outcome serve_upload(Services& s, Exchange& ex);
// The stored file of an address made by store_upload, served the same way; 404 otherwise.
Outcome upload_reply(const Services& s, std::string_view address);

}  // namespace quilby::server
