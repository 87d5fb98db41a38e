#pragma once
// The workforce inbox behind the bell: notifications stored per user, made by the families
// whose events concern someone (shift swaps, mentions, leave, data requests, approvals).
// Add them inside the family's write transaction; publish after it has committed.
#include <optional>
#include <string>
#include <vector>

#include "api/api.hpp"

namespace quilby::server {

inline constexpr std::string_view NOTIFICATION_KIND = "wfm_notification";

struct NewNotification {
    std::string user_id;
    std::optional<std::string> outlet_id;
    std::string kind;  // "swap_requested", "chat_mention", "leave_requested", …
    std::string title;
    std::string body;
    std::string ref_id;
    bool actionable = true;
};

// A stored notification as its user reads it.
struct StoredNotification {
    std::string user_id;
    json notification;
};

std::expected<StoredNotification, HttpError> add_notification(Db& db, const Services& s,
                                                              const std::string& org_id,
                                                              const NewNotification& n);

// One notification per active owner and manager of the organisation, but `except_user_id`.
std::expected<std::vector<StoredNotification>, HttpError> notify_approvers(
    Db& db, const Services& s, const std::string& org_id, const std::string& except_user_id,
    NewNotification n);

// Sends each to its user's open connections.
void publish_notifications(Services& s, const std::string& org_id,
                           const std::vector<StoredNotification>& created);

void register_notification_routes(Api& api);
void register_shift_swap_routes(Api& api);
// Test-only controls that make notifications and swap requests.
void register_team_test_routes(Api& api);

}  // namespace quilby::server
