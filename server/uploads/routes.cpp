// Files the pages upload, and their serving at the root (an <img> sends no session). Each
// upload endpoint names its field, limit, types and guarded action.
#include "api/api.hpp"
#include "api/approval_guard.hpp"
#include "api/uploads.hpp"

namespace quilby::server {
namespace {

constexpr UploadRule PRODUCT_IMAGE{"image", 5 * 1024 * 1024, IMAGE_TYPES};

Outcome upload_image(Services& s, Exchange& ex, const Principal& p) {
    auto file = read_upload(ex, PRODUCT_IMAGE);
    if (!file) return std::unexpected(file.error());
    // The grant is used up only when the file is stored.
    auto url = s.store.write([&](Db& db) -> std::expected<std::string, HttpError> {
        if (auto ok = require_approval(db, s, p, "products.upload_image"); !ok)
            return std::unexpected(ok.error());
        return store_upload(s, *file);
    });
    if (!url) return std::unexpected(url.error());
    return Reply::of({{"url", *url}, {"image_url", *url}}, 201);
}

}  // namespace

void register_uploads_domain(Api& api) {
    api.authed({
        {http::verb::post, "/uploads/image", upload_image},
    });
    api.root({
        {http::verb::get, "/uploads/:name", serve_upload},
    });
}

}  // namespace quilby::server
