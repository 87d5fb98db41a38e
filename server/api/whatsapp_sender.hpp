#pragma once
// WhatsApp messages leave through the organisation's sender. Messaging is an outside service:
// a message is composed and kept in the outbox with status "simulated"; nothing leaves the
// machine. Whether a sender is active is one stored setting per organisation ("whatsapp_sender":
// {"provider", "active"}), written by the seed, and every send path asks it before composing.
#include <optional>
#include <string>

#include "api/services.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

inline constexpr std::string_view WHATSAPP_SENDER_KEY = "whatsapp_sender";

// The provider of the active sender; none when no sender is set up or it is switched off.
std::expected<std::optional<std::string>, HttpError> active_whatsapp_sender(
    Db& db, const std::string& org_id);
// A 422 when the organisation has no active sender.
std::expected<void, HttpError> require_whatsapp_sender(Db& db, const std::string& org_id);

struct WhatsAppMessage {
    std::string org_id;
    std::optional<std::string> outlet_id;
    std::string kind;  // "receipt", "reservation_reminder"
    std::optional<std::string> customer_id;
    std::optional<std::string> transaction_id;
    std::string phone;
    std::string message;
    std::string created_by;
};

// Keeps the message in the outbox; answers its id. Inside the caller's write, after
// `require_whatsapp_sender`.
std::expected<std::string, HttpError> queue_whatsapp(Db& db, const WhatsAppMessage& m,
                                                     const std::string& now_iso);

}  // namespace quilby::server
