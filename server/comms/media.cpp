// Images for support tickets and, later, chat: uploaded through the shared helper and served
// under the comms prefix. The upload itself asks for no room: a room's membership is checked
// when a message that carries the image is posted to it.
#include "api/api.hpp"
#include "api/uploads.hpp"
#include "comms/routes.hpp"

namespace quilby::server {
namespace {

constexpr UploadRule COMMS_IMAGE{"image", 10 * 1024 * 1024, IMAGE_TYPES};
constexpr std::string_view MEDIA_PREFIX = "/api/v1/comms/media/";

Outcome upload_image(Services& s, Exchange& ex, const Principal&) {
    auto file = read_upload(ex, COMMS_IMAGE);
    if (!file) return std::unexpected(file.error());
    auto url = store_upload(s, *file, MEDIA_PREFIX);
    if (!url) return std::unexpected(url.error());
    return Reply::of({{"url", *url}, {"filename", url->substr(MEDIA_PREFIX.size())}}, 201);
}

}  // namespace

void register_media_routes(Api& api) {
    api.authed({
        {http::verb::post, "/comms/uploads/image", upload_image},
    });
    // An <img> sends no session; stored names are unguessable.
    api.open({
        {http::verb::get, "/comms/media/:name", serve_upload},
    });
}

}  // namespace quilby::server
