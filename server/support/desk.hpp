#pragma once
// The maker's support desk, simulated: an assistant ("AI CS") answers every new ticket at once
// from its category, and tickets about lost data or money go to the people's queue. Staff
// replies come only from the test controls. Everything here is deterministic.
#include <optional>
#include <string>
#include <string_view>

#include "http/exchange.hpp"
#include "store/db.hpp"

namespace quilby::server {

inline constexpr std::string_view SUPPORT_CATEGORIES[] = {
    "bug", "account", "data_loss", "financial", "feature", "policy", "other"};
inline constexpr std::string_view SUPPORT_STATUSES[] = {"new", "investigating", "awaiting_customer",
                                                        "resolved", "escalated"};
inline constexpr std::string_view AI_CS_NAME = "AI CS Quilby";

bool is_support_category(std::string_view category);
bool is_support_status(std::string_view status);

struct DeskMessage {
    std::string sender_type;  // "merchant", "agent" or "staff"
    std::string sender_name;
    std::string body;
    std::optional<std::string> attachment_url;
};

// Appends a message to the ticket's conversation. A message from the desk marks the ticket
// unread for the merchant.
std::expected<void, HttpError> add_ticket_message(Db& db, const std::string& ticket_id,
                                                  const DeskMessage& message,
                                                  const std::string& now_iso);

// The assistant's first answer to a new ticket, and its routing: "data_loss" and "financial"
// join the people's queue ("escalated"), the rest wait for the merchant.
std::expected<void, HttpError> answer_new_ticket(Db& db, const std::string& ticket_id,
                                                 std::string_view category,
                                                 const std::string& merchant_name,
                                                 const std::string& now_iso);

// Sets the status; a ticket leaves the queue when it stops being escalated, and one escalated
// by staff takes no place in it.
std::expected<void, HttpError> set_ticket_status(Db& db, const std::string& ticket_id,
                                                 std::string_view status,
                                                 const std::string& now_iso);

// The ticket's place among the escalated tickets still waiting, 1 being next; none when it is
// not queued.
std::expected<std::optional<int64_t>, HttpError> queue_position(Db& db,
                                                                const std::string& ticket_id);

}  // namespace quilby::server
