// Test-only controls of the team inbox: a notification for a user, and a pending shift swap
// with the notices its approvers get. Registered only when the server runs with its test flag.
#include <fmt/format.h>

#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"
#include "team/notifications.hpp"
#include "testing/routes.hpp"

namespace quilby::server {
namespace {

// The pair holds org_id first and the name second. A failed query and an unknown user both come
// back as an HttpError, so a caller that has checked the result once can use both values.
std::expected<std::pair<std::string, std::string>, HttpError> org_and_name(
    Db& db, const std::string& user_id) {
    auto row = db.one("SELECT org_id, name FROM users WHERE id = ?", {user_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Pengguna tidak ditemukan");
    return std::pair{(*row)->text(0), (*row)->text(1)};
}

// {"user_id", "kind", "title", "body"?, "ref_id"?, "actionable"?}
Outcome add_notification(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto user = text_field(*body, "user_id");
    auto kind = text_field(*body, "kind");
    auto title = text_field(*body, "title");
    auto text = optional_text(*body, "body");
    auto ref = optional_text(*body, "ref_id");
    auto actionable = optional_bool(*body, "actionable");
    // All six fields are decoded before the first check, so the order of these checks decides
    // which error is answered. A request lacking both kind and title is told about kind.
    if (!user) return std::unexpected(user.error());
    if (!kind) return std::unexpected(kind.error());
    if (!title) return std::unexpected(title.error());
    if (!text) return std::unexpected(text.error());
    if (!ref) return std::unexpected(ref.error());
    if (!actionable) return std::unexpected(actionable.error());
    // Filled inside the write callback and kept out here because publishing needs it after the
    // write has returned.
    std::string org_id;
    auto made = s.store.write([&](Db& db) -> std::expected<StoredNotification, HttpError> {
        auto org = org_and_name(db, *user);
        if (!org) return std::unexpected(org.error());
        org_id = org->first;
        // Four arguments select the function that stores a notification, not this two-argument
        // handler. An absent body or ref_id becomes an empty text, and an absent actionable counts
        // as true.
        return add_notification(db, s, org_id,
                                {*user, std::nullopt, *kind, *title, text->value_or(""),
                                 ref->value_or(""), actionable->value_or(true)});
    });
    if (!made) return std::unexpected(made.error());
    // Published only once the write has succeeded, so a failed request announces nothing.
    publish_notifications(s, org_id, {*made});
    return Reply::of(made->notification, 201);
}

// {"user_id", "to_user_id", "outlet_id"?, "scheduled_start", "scheduled_end"}
Outcome add_shift_swap(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto user = text_field(*body, "user_id");
    auto to = text_field(*body, "to_user_id");
    auto outlet = optional_text(*body, "outlet_id");
    auto start = text_field(*body, "scheduled_start");
    auto end = text_field(*body, "scheduled_end");
    // The four required fields share one type and can be checked through pointers. The outlet is
    // an optional inside its result, so it needs its own check and its error comes after theirs.
    for (const auto* f : {&user, &to, &start, &end})
        if (!*f) return std::unexpected(f->error());
    if (!outlet) return std::unexpected(outlet.error());
    // The parsed start is kept because the work date is computed from it. The record itself stores
    // both times as the texts that were sent.
    const auto start_ms = parse_iso(*start);
    if (!start_ms || !parse_iso(*end))
        return bad_request("scheduled_start dan scheduled_end harus ISO 8601");
    std::string org_id;
    std::vector<StoredNotification> notices;
    auto made = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto org = org_and_name(db, *user);
        if (!org) return std::unexpected(org.error());
        org_id = org->first;
        // One id serves as the key of the record and as the reference in the approvers' notices,
        // which ties the two together.
        const std::string id = random_uuid();
        const std::string now = iso_utc(s.now());
        const std::string date = business_date(*start_ms);
        // The employee's name comes from the users row and the work date from the start time, so
        // neither can be given in the request.
        const json data = {{"user_id", *user},        {"employee_name", org->second},
                           {"work_date", date},       {"scheduled_start", *start},
                           {"scheduled_end", *end},   {"swap_requested_to", *to},
                           {"swap_status", "pending"}};
        // The same timestamp is bound twice, so a new record starts with created_at equal to
        // updated_at.
        auto r = db.run(
            "INSERT INTO records (id, org_id, outlet_id, kind, data, status, created_at, "
            "updated_at) "
            "VALUES (?, ?, ?, 'wfm_shift_schedule', ?, 'active', ?, ?)",
            {id, org_id, *outlet, data.dump(), now, now});
        if (!r) return internal(r.error());
        // The notices are made in the same write callback as the record, so an error in either one
        // fails the request before anything is published.
        auto notes =
            notify_approvers(db, s, org_id, *user,
                             {"", *outlet, "swap_requested", "Permintaan tukar shift",
                              fmt::format("{} minta tukar shift {}", org->second, date), id, true});
        if (!notes) return std::unexpected(notes.error());
        json created = json::array();
        for (const auto& n : *notes) created.push_back(n.notification);
        // Moved only after the loop above has copied each notification into the reply; moving
        // first would leave that loop nothing to read.
        notices = std::move(*notes);
        return json{{"id", id}, {"notifications", created}};
    });
    if (!made) return std::unexpected(made.error());
    publish_notifications(s, org_id, notices);
    return Reply::of(*made, 201);
}

}  // namespace

// Both handlers are registered through open and take no principal: the user they act for is the
// user_id in the request body.
void register_team_test_routes(Api& api) {
    api.open({
        {http::verb::post, "/test/wfm/notifications", add_notification},
        {http::verb::post, "/test/wfm/shift-swaps", add_shift_swap},
    });
}

}  // namespace quilby::server
