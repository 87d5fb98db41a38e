// Purchase documents sent to a supplier by WhatsApp through the organisation's sender. The
// simulated service keeps the text in the outbox; a document file, when one is attached, is not
// kept.
#include "api/cashier_common.hpp"
#include "api/whatsapp_sender.hpp"
#include "core/time_text.hpp"
#include "supply/routes.hpp"

namespace quilby::server {
namespace {

// The page falls back to a click-to-chat link when the error says the sender is off.
constexpr std::string_view NO_SENDER = "WhatsApp bisnis belum diaktifkan";

Outcome send_document(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    for (const char* key : {"phone", "message", "file", "filename"}) {
        const auto it = body->find(key);
        if (it != body->end() && !it->is_null() && !it->is_string())
            return bad_request(std::string(key) + " harus berupa teks");
    }
    std::string phone;
    for (const char c : text_of(*body, "phone"))
        if (c >= '0' && c <= '9') phone += c;
    if (phone.size() < 8 || phone.size() > 15) return unprocessable("Nomor WhatsApp tidak valid");
    const std::string message = text_of(*body, "message");
    if (trim(message).empty()) return unprocessable("Pesan wajib diisi");
    auto sent = s.store.write([&](Db& db) -> std::expected<std::string, HttpError> {
        auto sender = active_whatsapp_sender(db, p.org_id);
        if (!sender) return std::unexpected(sender.error());
        if (!*sender) return unprocessable(std::string(NO_SENDER));
        return queue_whatsapp(db,
                              {.org_id = p.org_id,
                               .kind = "purchase_document",
                               .phone = phone,
                               .message = message,
                               .created_by = p.user_id},
                              iso_utc(s.now()));
    });
    if (!sent) return std::unexpected(sent.error());
    return Reply::of({{"success", true}, {"id", *sent}, {"phone", phone}, {"status", "simulated"}});
}

}  // namespace

void register_document_message_routes(Api& api) {
    api.authed({{http::verb::post, "/whatsapp/send-document", send_document}});
}

}  // namespace quilby::server
