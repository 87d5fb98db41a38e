// The shop's static QRIS image per outlet, which the checkout shows for "QRIS Toko". An outlet
// named in the request itself (the query, or the form's field) wins over the selected outlet.
#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/stored_settings.hpp"
#include "api/uploads.hpp"
#include "settings/routes.hpp"

namespace quilby::server {
namespace {

// Used both through the stored-setting helpers and directly in qris_image's query, so the two must
// keep the same key.
constexpr std::string_view KEY = "qris_toko";
constexpr UploadRule QRIS_IMAGE{"image", 5 * 1024 * 1024, IMAGE_TYPES};

// Settles the outlet in the order query, form field, selected outlet. An empty value counts as not
// given: "?outlet_id=" with form field "A" gives "A". A named outlet is used only if the user has
// access to it, and a refusal does not fall back to the selected one.
std::expected<std::string, HttpError> qris_outlet(Services& s, const Exchange& ex,
                                                  const Principal& p,
                                                  const std::optional<std::string>& form_outlet) {
    std::optional<std::string> named = ex.query_value("outlet_id");
    if (!named || named->empty()) named = form_outlet;
    if (named && !named->empty()) {
        auto ok = s.store.read([&](Db& db) { return user_has_outlet(db, p, *named); });
        if (!ok) return std::unexpected(ok.error());
        if (!*ok) return forbidden("Anda tidak punya akses ke outlet ini");
        return *named;
    }
    // The outlet is dereferenced below without a check, so the rule passed here has to be one that
    // guarantees an outlet on success.
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    return *scope->outlet_id;
}

// A record may hold its picture as an uploaded file ("image") or as inline markup ("svg"); either
// one counts, just as qris_image can serve either.
bool has_image(const std::optional<json>& stored) {
    return stored && stored->is_object() &&
           (!text_of(*stored, "image").empty() || !text_of(*stored, "svg").empty());
}

// The one reply shape for reading, uploading and deleting. A record with version 7 for outlet "A"
// gives "/uploads/qris/A?v=7", and one without a version gives the bare path. With no image, the
// address and merchant name are null.
json qris_json(const std::string& outlet, const std::optional<json>& stored) {
    const bool has = has_image(stored);
    std::string url = "/uploads/qris/" + outlet;
    // A replaced image gets a new address, so no page keeps showing the old one.
    if (has && stored->contains("version")) url += "?v=" + (*stored)["version"].dump();
    return {{"has_qris", has},
            {"outlet_id", outlet},
            {"image_url", has ? json(url) : json()},
            {"merchant_name", has ? json(text_of(*stored, "merchant_name")) : json()}};
}

Outcome read_qris(Services& s, Exchange& ex, const Principal& p) {
    auto outlet = qris_outlet(s, ex, p, std::nullopt);
    if (!outlet) return std::unexpected(outlet.error());
    auto stored =
        s.store.read([&](Db& db) { return read_stored_setting(db, p.org_id, *outlet, KEY); });
    if (!stored) return std::unexpected(stored.error());
    return Reply::of(qris_json(*outlet, *stored));
}

Outcome upload_qris(Services& s, Exchange& ex, const Principal& p) {
    // Size and type first: a file that cannot be taken uses up no approval.
    auto file = read_upload(ex, QRIS_IMAGE);
    if (!file) return std::unexpected(file.error());
    auto form_outlet = read_form_text(ex, "outlet_id");
    if (!form_outlet) return std::unexpected(form_outlet.error());
    // Only the upload has a form to name the outlet in; reading and deleting pass none.
    auto outlet = qris_outlet(s, ex, p, *form_outlet);
    if (!outlet) return std::unexpected(outlet.error());
    // Filled inside the write but acted on after it, so a failed save leaves the old file in place
    // for the record that still points to it.
    std::string replaced;
    auto saved = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto ok = settings_save_allowed(db, s, p, "settings.qris.upload"); !ok)
            return std::unexpected(ok.error());
        auto before = read_stored_setting(db, p.org_id, *outlet, KEY);
        if (!before) return std::unexpected(before.error());
        // Must be read before the new record overwrites it. It stays empty when there was no
        // record, and then no file is removed.
        if (*before) replaced = text_of(**before, "image");
        // Comes after the permission check, so a refused upload stores no file.
        auto url = store_upload(s, *file);
        if (!url) return std::unexpected(url.error());
        // A whole new record, not a merge: an "svg" held by the old one is dropped. The version is
        // what changes the address in qris_json.
        const json record = {{"image", *url}, {"version", s.now()}};
        if (auto w = write_stored_setting(db, s, p.org_id, *outlet, KEY, record); !w)
            return std::unexpected(w.error());
        return qris_json(*outlet, record);
    });
    if (!saved) return std::unexpected(saved.error());
    if (!replaced.empty()) remove_upload(s, replaced);
    return Reply::of(*saved);
}

Outcome delete_qris(Services& s, Exchange& ex, const Principal& p) {
    auto outlet = qris_outlet(s, ex, p, std::nullopt);
    if (!outlet) return std::unexpected(outlet.error());
    // As in the upload, the file goes only once the record is gone. With nothing stored this stays
    // empty and no file is touched.
    std::string removed;
    auto done = s.store.write([&](Db& db) -> std::expected<void, HttpError> {
        if (auto ok = settings_save_allowed(db, s, p, "settings.qris.delete"); !ok) return ok;
        auto before = read_stored_setting(db, p.org_id, *outlet, KEY);
        if (!before) return std::unexpected(before.error());
        if (*before) removed = text_of(**before, "image");
        return delete_stored_setting(db, p.org_id, *outlet, KEY);
    });
    if (!done) return std::unexpected(done.error());
    if (!removed.empty()) remove_upload(s, removed);
    // Built from an absent record without another read, so the reply says has_qris false.
    return Reply::of(qris_json(*outlet, std::nullopt));
}

// The image itself: what the shop prints on its counter card anyway, so it goes without a
// token (an <img> sends none).
Outcome qris_image(Services& s, Exchange& ex) {
    const std::string outlet = ex.params.at("outlet");
    // Looked up by outlet alone, since a request without a token brings no principal to take an
    // organisation from.
    auto row = s.store.read([&](Db& db) {
        return db.one("SELECT value FROM payment_settings WHERE outlet_id = ? AND key = ?",
                      {outlet, KEY});
    });
    if (!row) return internal(row.error());
    if (!*row) return not_found();
    // With exceptions turned off, broken JSON gives a discarded value instead of throwing.
    const json v = json::parse((*row)->text(0), nullptr, false);
    // The uploaded file wins; the inline markup is used only when no file is named.
    if (const std::string image = text_of(v, "image"); !image.empty()) {
        auto reply = upload_reply(s, image);
        // This replaces the whole header set of the upload reply. With no-cache a browser may keep
        // the image but must check with the server before using it again.
        if (reply)
            reply->headers = {{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-cache"}};
        return reply;
    }
    const std::string svg = text_of(v, "svg");
    if (svg.empty()) return not_found();
    Reply reply;
    reply.body = svg;
    reply.content_type = "image/svg+xml";
    return reply;
}

}  // namespace

void register_qris_routes(Api& api) {
    api.authed({
        {http::verb::get, "/settings/qris-toko", read_qris},
        {http::verb::put, "/settings/qris-toko", upload_qris},
        {http::verb::delete_, "/settings/qris-toko", delete_qris},
    });
    // The path has to match the one qris_json builds, or the addresses it hands out lead nowhere.
    api.root({
        {http::verb::get, "/uploads/qris/:outlet", qris_image},
    });
}

}  // namespace quilby::server
